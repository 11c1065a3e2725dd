/*
 * Checks, splits and joins card paths as plain string work, without touching the host. Splitting
 * passes each name through the same validity check, so a path it accepts holds no "..", backslash
 * or control character.
 */
#include "platform/mc/mc_card_names.h"

namespace mc_card_names {

bool valid_name(const std::string& s, bool pattern) {
    if (s.empty() || s.size() > NAME_MAX_LEN) return false;
    // The names and prefixes reserved_name knows all begin with a dot, so no valid entry can
    // collide with them.
    if (s[0] == '.') return false;
    if (s.find("..") != std::string::npos) return false;
    // Unsigned, so bytes from 0x80 up pass instead of comparing as negative and below 0x20.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
        if (!pattern && (c == '*' || c == '?')) return false;
    }
    return true;
}

bool reserved_name(const std::string& s) {
    return s == INDEX_NAME || s == INDEX_TEMP || s == INDEX_OLD || s == JOURNAL_NAME || s.rfind(STAGE_PREFIX, 0) == 0 ||
           s.rfind(BACKUP_PREFIX, 0) == 0;
}

bool split_path(const std::string& path, std::vector<std::string>& names, bool pattern_last) {
    names.clear();
    names.reserve(4);   // card paths are a name or two deep: one allocation
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) names.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    // On refusal `names` stays filled; an empty path or "/" succeeds with none, so callers check
    // for that.
    for (size_t k = 0; k < names.size(); k++)
        if (!valid_name(names[k], pattern_last && k + 1 == names.size())) return false;
    return true;
}

std::string join(const std::vector<std::string>& names, size_t count) {
    std::string out;
    size_t len = 0;
    for (size_t k = 0; k < count && k < names.size(); k++) len += names[k].size() + 1;
    out.reserve(len);
    for (size_t k = 0; k < count && k < names.size(); k++) {
        if (!out.empty()) out += '/';
        out += names[k];
    }
    return out;
}

std::string child_path(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

// A mismatch returns to the last '*' and lets it take one character more: "a*c" on "abcc" retries
// from "cc", then from the final "c", and matches.
bool wildcard_match(const char* p, const char* s) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || *p == *s) {
            p++;
            s++;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') p++;
    return *p == 0;
}

}  // namespace mc_card_names
