#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testbed/token/fixture/attribute_template.h"
#include "testbed/token/fixture/loaded_module.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"

// A test of the module through plain Cryptoki: a private environment, a token bed and the module loaded
// as the program loads it. Tests make their tokens, then initialise; the module is finalised at the end.
class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest();
  void TearDown() override;

  CK_FUNCTION_LIST& f() const { return module.functions(); }
  AuxFunctionList& vendor() const { return module.vendor(); }

  CK_RV Initialize() const;
  // The slot of a present token (a removed token's serial cannot be read, as with a real one).
  CK_SLOT_ID SlotOf(const tokenbed::Token& token) const;
  CK_SESSION_HANDLE OpenSession(const tokenbed::Token& token) const;
  CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, std::string pin) const;
  CK_TOKEN_INFO TokenInfo(const tokenbed::Token& token) const;

  // Handles of the objects a search template finds.
  std::vector<CK_OBJECT_HANDLE> Find(CK_SESSION_HANDLE session, tokenbed::AttributeTemplate search) const;
  // An attribute read with the usual two calls; fails the test on an error.
  std::string Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;

  // Runs the probe program (a process of its own) on the token; its output, one fact a line.
  std::string Probe(const tokenbed::Token& token) const;

  testing_support::TestEnvironment environment;
  tokenbed::TokenBed bed;
  tokenbed::LoadedModule module;
};

// A module test on one token, initialised, with a read/write session logged in as the user.
class LoggedInModuleTest : public ModuleTest {
 protected:
  void SetUp() override;

  tokenbed::Token token;
  CK_SESSION_HANDLE session = 0;
};
