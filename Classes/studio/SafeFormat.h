// SafeFormat: fills a translated text that carries printf placeholders
// ("I get %d pts in #%s# Download NOW:%s") without handing the text to printf,
// so a translation can never read or write past the values it is given.
//
// Each placeholder takes the next value of its kind, in the order given: a
// "%d" (or "%i") the next whole number, a "%s" the next text, so a
// translation that moves the number after the texts still reads right.
// "%%" prints one "%". Any other "%", and a placeholder with no value of its
// kind left, print as they stand; values left over are dropped. Either
// mismatch logs one line with the pattern. Flags, widths, precisions and
// positional forms ("%5d", "%1$s") are not placeholders.
#pragma once

#include <initializer_list>
#include <string>

class SafeFormat {
 public:
  // One value to fill in.
  class Arg {
   public:
    Arg(int value) : isText_(false), number_(value) {}
    Arg(long long value) : isText_(false), number_(value) {}
    Arg(const std::string& text) : isText_(true), text_(text) {}
    Arg(const char* text) : isText_(true), text_(text ? text : "") {}

    bool isText() const { return isText_; }
    // The value as it prints.
    std::string str() const;

   private:
    bool isText_;
    long long number_ = 0;
    std::string text_;
  };

  SafeFormat() = delete;

  static std::string format(const std::string& pattern, std::initializer_list<Arg> args);
};
