// The run time's form of a real number, shared by the text-file reader and
// the score files: an optional sign, digits, optionally "." and digits,
// optionally E or e, an optional sign and digits (" 1.23456700000000E+0006"
// without its blank, "0", "-12.5e3").
#pragma once

#include <string_view>

// The whole text read as such a number; false (value 0) when it is not of
// that form or is beyond the range of a double. Checking the form first
// keeps out what from_chars would take on its own, such as "inf", "nan" or
// hexadecimal.
bool ParseRealNumber(std::string_view text, double& value);
