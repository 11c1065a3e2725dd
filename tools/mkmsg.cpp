// Builds a message binary from text (docs/text.md).
//
//   mkmsg [--kind 100|200|300] OUT TEXTFILE
//
// The text file holds messages one after the other: a line "---" ends a
// message, a line "===" ends a page, a line "@lang N" starts the messages of
// language N (kinds 200 and 300). Lines of a page are joined by new lines;
// text is UTF-8 (Latin-1 letters become their Latin-1 codes); escapes as
// msg_builder.h lists them.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/msg_builder.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkmsg [--kind 100|200|300] OUT TEXTFILE\n"
    "  messages end with a line \"---\", pages with \"===\"; \"@lang N\" starts language N (0-5);\n"
    "  text is UTF-8: ASCII 0x21-0x7A and Latin-1 letters, escapes as in docs/text.md\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::vector<std::string> args(argv + 1, argv + argc);
    uint32_t kind = 100;
    size_t i = 0;
    if (args.size() >= 2 && args[0] == "--kind") {
        if (!ToolParseU32(args[1], kind) || (kind != 100 && kind != 200 && kind != 300))
            return ToolBadArgs("mkmsg", "--kind '" + args[1] + "': the kinds are 100, 200 and 300", USAGE);
        i = 2;
    }
    if (args.size() != i + 2) return ToolBadArgs("mkmsg", "an output and a text file are needed", USAGE);
    if (!ToolOutputNameOk(args[i])) return ToolBadArgs("mkmsg", "'" + args[i] + "' is not a file name", USAGE);
    std::vector<unsigned char> source;
    std::string read_error;
    if (!ToolReadFile(args[i + 1], source, read_error)) {
        std::fprintf(stderr, "mkmsg: %s\n", read_error.c_str());
        return 1;
    }
    std::istringstream in(std::string(source.begin(), source.end()));
    std::vector<std::vector<mk::MsgCodes>> langs(1);
    size_t lang = 0;
    std::vector<mk::MsgCodes> pages;
    std::string page, line, error;
    bool page_open = false;
    auto end_page = [&]() {
        mk::MsgCodes c;
        if (!mk::MsgText(page, c, error)) return false;
        pages.push_back(c);
        page.clear();
        page_open = false;
        return true;
    };
    int line_no = 0;
    while (std::getline(in, line)) {
        line_no++;
        bool ok = true;
        if (line == "===") {
            ok = end_page();
        } else if (line == "---") {
            ok = end_page();
            langs[lang].push_back(mk::MsgMessage(pages));
            pages.clear();
        } else if (line.rfind("@lang ", 0) == 0) {
            uint32_t n = 0;
            if (!ToolParseU32(line.substr(6), n) || n >= 6) ok = (error = "language out of range (0 to 5)", false);
            else if (langs.size() <= (lang = n)) langs.resize(lang + 1);
        } else {
            if (page_open) page += '\n';
            page += line;
            page_open = true;
        }
        if (!ok) {
            std::fprintf(stderr, "mkmsg: %s:%d: %s\n", args[i + 1].c_str(), line_no, error.c_str());
            return 1;
        }
    }
    if (page_open || !pages.empty()) {
        if (!end_page()) {
            std::fprintf(stderr, "mkmsg: %s\n", error.c_str());
            return 1;
        }
        langs[lang].push_back(mk::MsgMessage(pages));
    }
    if (langs[0].empty()) {
        std::fprintf(stderr, "mkmsg: no messages\n");
        return 1;
    }
    std::vector<unsigned char> bytes = mk::BuildMsg(kind, langs);
    if (!ToolWriteFile("mkmsg", args[i], bytes)) return 1;
    std::printf("mkmsg: wrote %s: %zu messages, %zu bytes\n", args[i].c_str(), langs[0].size(), bytes.size());
    return 0;
}
