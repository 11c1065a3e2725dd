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
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ee/ee_addr.h"
#include "tools/bsp_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "mkbsp: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteScene(const std::string& dir, const std::string& name, collision::CPrimitiveGroup* (*scene)()) {
    collision::CPrimitiveGroup* flat = scene();
    bool ok = WriteFile(dir + "/" + name + ".prm", mkbsp::LinearArray(flat));
    delete flat;
    collision::CBspNode* root = mkbsp::BuildTree(scene());
    ok = WriteFile(dir + "/" + name + ".bsp", mkbsp::BspFile(root)) && ok;
    mkbsp::DeleteTree(root);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkbsp DIR\n");
        return 2;
    }
    EeMemoryInit();
    zuInitHeap();
    std::string dir = argv[1];
    bool ok = WriteScene(dir, "floor_wall", mkbsp::FloorWithWall);
    ok = WriteScene(dir, "corridor", mkbsp::Corridor) && ok;
    ok = WriteScene(dir, "round", mkbsp::RoundShapes) && ok;
    return ok ? 0 : 1;
}
