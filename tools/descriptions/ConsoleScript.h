// The text of a console script that sets variables of one zone, one "zone::key value"
// per line: the form the description and set-up files take. A key written without its
// zone would be looked for in the console's default zone ("root") and be lost, so every
// line carries the zone.
//
// The console's rules the text follows: one command per line with no trailing blank (a
// trailing blank gives the command an empty last word, and a variable given two words
// keeps its value); texts with blanks are quoted; a bool variable takes "true" (anything
// else is false); floats are written in their shortest exact form.
#pragma once

#include <string>
#include <string_view>

namespace descriptions {

class ConsoleScript {
 public:
  explicit ConsoleScript(std::string_view zone) : zone_(zone) {}

  // A "//" comment line.
  void Comment(std::string_view text);
  void Int(std::string_view key, int value);
  void Float(std::string_view key, float value);
  void Bool(std::string_view key, bool value);
  // A text, quoted when it holds a blank. It must not hold a double quote or a line
  // break (std::invalid_argument), nor be longer than maxLength, the characters the
  // reader's field keeps (std::length_error: the reader would cut it).
  void Text(std::string_view key, std::string_view value, std::size_t maxLength = 255);

  const std::string& Str() const { return text_; }

 private:
  void Line(std::string_view key, std::string_view value);

  std::string zone_;
  std::string text_;
};

// The shortest decimal form that reads back as exactly value.
std::string FloatText(float value);

}  // namespace descriptions
