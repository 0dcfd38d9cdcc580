#pragma once

#include <string>
#include <vector>

// Letters of several characters, one of each way scripts and emoji make them: what a cut or a break
// between characters would split.
namespace test_letters {

struct Sample {
  const char* name;
  std::wstring letter;
};

std::vector<Sample> LettersOfSeveralCharacters();

}  // namespace test_letters
