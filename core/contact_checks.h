#pragma once

#include <string_view>

// The checks a contact telephone number and e-mail address pass before they go to the service.

// One address: a non-empty local part, one "@", a domain with a dot inside it, and no blank or control
// character; blanks around the address are not counted.
bool IsContactEmail(std::wstring_view email);

// 8 to 15 digits once the blanks are gone, with one "+" allowed in front.
bool IsContactPhone(std::wstring_view phone);
