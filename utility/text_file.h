// Reading text files the way the DOS run time read them: lines ended by
// CR LF, CR or LF alike; a line read into a text of at most 255 characters
// is cut there and the rest of it skipped; numbers read as tokens. Pure
// logic over the bytes of a file already read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TextReader {
 public:
  // ctrlZEnds: the byte 1Ah ends the file (the DOS text-file convention).
  explicit TextReader(std::string contents, bool ctrlZEnds = true);

  // True when nothing is left to read.
  bool Eof() const;
  // True when the next byte ends a line (or the file).
  bool Eoln() const;
  // The rest of the current line, cut to maxLength characters; the line end
  // is consumed. At the end of the file: the empty text.
  std::string ReadLine(size_t maxLength = 255);
  // Skips spaces, tabs and line ends, then takes the characters up to the
  // next space, tab or line end as a decimal integer with an optional sign,
  // and skips the rest of that line. At the end of the file the number is
  // 0. Returns false (value 0, the line still skipped) when the token is no
  // decimal integer or does not fit 64 bits.
  bool ReadInteger(int64_t& value);
  // The token ReadInteger would take, as text, and the rest of its line
  // skipped; false (the text empty) at the end of the file.
  bool ReadWord(std::string& word);
  // The same for a real number as the score files hold them: an optional
  // sign, digits, optionally "." and digits, optionally E or e, an optional
  // sign and digits (" 1.23456700000000E+0006", "0"). False also for a value
  // beyond the range of double.
  bool ReadReal(double& value);
  // One byte of the file (line ends included); 1Ah at the end when Eof().
  uint8_t ReadChar();

 private:
  bool ReadToken(std::string& token);
  void SkipLine();
  std::string data_;
  size_t pos_ = 0;
  size_t end_;
};
