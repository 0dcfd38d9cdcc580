#pragma once

#include <map>
#include <mutex>
#include <string>

#include "testbed/token/common/object_identity.h"
#include "testbed/token/common/token_state.h"

namespace tokenmodule {

// Container names by token serial and object identity: token objects' names in the state folder, so they
// outlive C_Finalize and the process; session objects' names in memory for this initialisation.
class ContainerNames {
 public:
  explicit ContainerNames(const tokenbed::TokenStateStore& store) : m_store(store) {}

  std::string Lookup(const std::string& serial, const tokenbed::ObjectIdentity& object);  // empty when none
  void Assign(const std::string& serial, const tokenbed::ObjectIdentity& object, const std::string& name);
  void Erase(const std::string& serial, const tokenbed::ObjectIdentity& object);

 private:
  const tokenbed::TokenStateStore& m_store;
  std::mutex m_mutex;
  std::map<std::string, std::string> m_sessionObjects;  // serial + "/" + identity key -> name
};

}  // namespace tokenmodule
