#pragma once

#include <map>
#include <string>

// The result-code texts of the library in its two languages: the teacher role
// reads English, every other role Chinese.
namespace kxHttp {

bool IsEnglishRole(int role);

// The seven built-in entries every object's table starts with.
void BuiltinErrorTexts(int role, std::map<int, std::wstring> &table);

// Text of a code without an entry in the table: the text of its range followed
// by ", code:[<code>]".
std::wstring FallbackErrorText(int code, int role);

// Operation failure text `number` (1 to 11) in the role's language; empty for
// a number outside the table.
std::wstring FailureText(int number, int role);

} // namespace kxHttp
