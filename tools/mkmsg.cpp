// Builds a message binary from text (docs/text.md).
//
//   mkmsg [--kind 100|200|300] OUT TEXTFILE
//
// The text file holds messages one after the other: a line "---" ends a
// message, a line "===" ends a page, a line "@lang N" starts the messages of
// language N (kinds 200 and 300). Lines of a page are joined by new lines;
// escapes as msg_builder.h lists them.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/msg_builder.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    uint32_t kind = 100;
    size_t i = 0;
    if (args.size() >= 2 && args[0] == "--kind") {
        if (!ToolParseU32(args[1], kind)) args.clear();
        i = 2;
    }
    if (args.size() != i + 2) {
        std::fprintf(stderr, "usage: mkmsg [--kind 100|200|300] OUT TEXTFILE\n");
        return 2;
    }
    std::ifstream in(args[i + 1]);
    if (!in) {
        std::fprintf(stderr, "mkmsg: cannot read '%s'\n", args[i + 1].c_str());
        return 1;
    }
    std::vector<std::vector<msgb::Codes>> langs(1);
    size_t lang = 0;
    std::vector<msgb::Codes> pages;
    std::string page, line, error;
    bool page_open = false;
    auto end_page = [&]() {
        msgb::Codes c;
        if (!msgb::text(page, c, error)) return false;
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
            langs[lang].push_back(msgb::message(pages));
            pages.clear();
        } else if (line.rfind("@lang ", 0) == 0) {
            lang = std::stoul(line.substr(6));
            if (lang >= 6) ok = (error = "language out of range", false);
            else if (langs.size() <= lang) langs.resize(lang + 1);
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
        langs[lang].push_back(msgb::message(pages));
    }
    if (langs[0].empty()) {
        std::fprintf(stderr, "mkmsg: no messages\n");
        return 1;
    }
    std::vector<unsigned char> bytes = msgb::build(kind, langs);
    if (!ToolWriteFile("mkmsg", args[i], bytes)) return 1;
    std::printf("mkmsg: wrote %s: %zu messages, %zu bytes\n", args[i].c_str(), langs[0].size(), bytes.size());
    return 0;
}
