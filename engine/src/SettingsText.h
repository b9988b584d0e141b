// SettingsText: the text side of the stored settings. Values are kept as
// text with the kind they were stored as; this holds the parsers the
// getters convert with, the percent-escaping of the dump, and the reader of
// the old single-file format that a first launch imports.
//
// Old file format (text, one record a line, each line ending in '\n'):
//
//   kite-settings 1
//   <kind> <key> <value>
//   ...
//   end <number of entries>
//
// <kind> is one letter: b bool, i int, f float, d double, s string. Key and
// value are percent-escaped (see appendEscaped), entries sorted by key.
#pragma once

#include <map>
#include <string>

namespace kite {
namespace settings_text {

struct Entry {
  char kind = 's';  // b, i, f, d or s
  std::string text;
};

using Entries = std::map<std::string, Entry>;

// The whole text must be the value: no blanks, nothing after it.
bool parseDouble(const std::string& text, double* out);
bool parseInt(const std::string& text, int* out);
bool parseBool(const std::string& text, bool* out);
// Saturates; NaN gives 0.
int truncateToInt(double v);
std::string printNumber(const char* format, double v);

// True when `kind` is one of the five and `text` reads back as that kind.
bool validForKind(char kind, const std::string& text);
// "bool", "int", "float", "double" or "string".
const char* kindName(char kind);

// Every byte outside '!'..'~', and '%' itself, as '%' and two upper-case hex
// digits: the result holds no blank or line break.
void appendEscaped(const std::string& raw, std::string* out);

// False with `problem` set when `text` is not a whole file of the old format.
bool parseLegacyFile(const std::string& text, Entries* entries, std::string* problem);

}  // namespace settings_text
}  // namespace kite
