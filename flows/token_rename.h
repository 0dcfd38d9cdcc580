#pragma once

#include <cstddef>
#include <string>

// The token side of the rename page: the token's label read afresh, and a new label written through
// the token maker's vendor call. Token operations: a worker's calls.

// The label field's size: a name whose UTF-8 form is longer cannot be stored whole.
inline constexpr std::size_t kTokenLabelBytes = 32;

struct TokenLabelRead {
  enum class Outcome {
    kRead,
    kNoSession,    // the session could not be opened: nothing is shown
    kNoTokenInfo,  // the token information could not be read ("50=")
  };
  Outcome outcome = Outcome::kNoSession;
  std::wstring label;
};

// Opens the session again, then reads the label of the token in the first slot. Failures are logged.
TokenLabelRead ReadTokenLabelAfresh();

struct TokenRenameResult {
  enum class Outcome {
    kRenamed,
    kEmpty,    // no name: the token is not touched ("83=")
    kTooLong,  // more than kTokenLabelBytes in UTF-8: the token is not touched ("84=")
    kRefused,  // the token refused it ("84=")
  };
  Outcome outcome = Outcome::kEmpty;
  TokenLabelRead label;  // read after every try but an empty name's
};

// Writes the name (blanks are text: a name of blanks is sent as it stands), then reads the label back.
TokenRenameResult RenameToken(const std::wstring& name);
