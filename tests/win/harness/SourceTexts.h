// The texts of one language read straight from its source in texts/lang/
// (not through LANGUAGE.DAT), so that tests can compare what the program
// shows with what the sources say.
#pragma once

#include <map>
#include <string>

namespace lumidor_test {

// Number -> text of texts/lang/<language>.txt; empty when the file cannot
// be read.
std::map<int, std::wstring> SourceTexts(const std::string& language);

}  // namespace lumidor_test
