// Writes sample collision files into a directory:
//
//   mkbsp DIR
//
//   floor_wall.prm / .bsp   a floor 1,000 units square with a wall
//   corridor.prm / .bsp     a corridor 200 wide and 2,000 long, walls both sides
//   round.prm / .bsp        spheres, capsules, cylinders, a line and a point on a floor
//
// .prm holds the scene as one linear primitive array ("PrmGrp "); .bsp the
// scene's tree built with the library's default limits. Layouts in
// docs/collision.md.
#include <string>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "tools/lib/bsp_builder.h"
#include "tools/tool_args.h"
#include "zu/sys/zu_memory.h"

namespace {

const char USAGE[] =
    "usage: mkbsp DIR     write the sample collision scenes into DIR (which must exist):\n"
    "                     floor_wall, corridor and round, each as NAME.prm and NAME.bsp\n";

// A scene as its linear primitive array and as its tree.
void AddScene(std::vector<ToolOutputFile>& files, const std::string& name, collision::CPrimitiveGroup* (*scene)()) {
    collision::CPrimitiveGroup* flat = scene();
    files.push_back({name + ".prm", mk::LinearArray(flat)});
    delete flat;
    collision::CBspNode* root = mk::BuildBspTree(scene());
    files.push_back({name + ".bsp", mk::BspFile(root)});
    mk::DeleteBspTree(root);
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc != 2) return ToolBadArgs("mkbsp", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkbsp", "'" + dir + "' is not a directory name", USAGE);
    // The trees are built in the engine heap.
    EeMemoryInit();
    zuInitHeap();
    std::vector<ToolOutputFile> files;
    AddScene(files, "floor_wall", mk::FloorWithWall);
    AddScene(files, "corridor", mk::Corridor);
    AddScene(files, "round", mk::RoundShapes);
    return ToolWriteFilesInto("mkbsp", dir, files) ? 0 : 1;
}
