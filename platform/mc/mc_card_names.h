// The names a card holds: which names an entry may have, the host files the
// card keeps for itself beside its entries, and card paths split and joined.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mc_card_names {

constexpr size_t NAME_MAX_LEN = 31;      // EntryName holds 31 characters and the NUL
constexpr const char* INDEX_NAME = ".mccard";
constexpr const char* INDEX_TEMP = ".mccard.new";
constexpr const char* INDEX_OLD = ".mccard.old";   // the index as an operation found it
constexpr const char* STAGE_PREFIX = ".mcw";
constexpr const char* BACKUP_PREFIX = ".mco";      // a file's version before an operation replaced it
constexpr const char* JOURNAL_NAME = ".mcjournal"; // the running operation's undo (mc_card_journal)

// Whether s may name an entry (pattern: '*' and '?' allowed).
bool valid_name(const std::string& s, bool pattern);
// The card's own host files, never shown as entries.
bool reserved_name(const std::string& s);
// Splits a card path into names (empty components are skipped, so a leading
// '/' is allowed); false when any name is refused.
bool split_path(const std::string& path, std::vector<std::string>& names, bool pattern_last);
// The first count names joined by '/'.
std::string join(const std::vector<std::string>& names, size_t count);
std::string child_path(const std::string& dir, const std::string& name);
// '*' matches any run of characters, '?' any one.
bool wildcard_match(const char* p, const char* s);

}  // namespace mc_card_names
