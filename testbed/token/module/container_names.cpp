#include "testbed/token/module/container_names.h"

namespace tokenmodule {
namespace {

std::string SessionObjectKey(const std::string& serial, const tokenbed::ObjectIdentity& object) {
  return serial + '/' + object.Key();
}

}  // namespace

std::string ContainerNames::Lookup(const std::string& serial, const tokenbed::ObjectIdentity& object) {
  if (object.onToken) {
    return m_store.ContainerName(serial, object.Key()).value_or(std::string());
  }
  std::lock_guard lock(m_mutex);
  const auto name = m_sessionObjects.find(SessionObjectKey(serial, object));
  return name == m_sessionObjects.end() ? std::string() : name->second;
}

void ContainerNames::Assign(const std::string& serial, const tokenbed::ObjectIdentity& object,
                            const std::string& name) {
  if (object.onToken) {
    m_store.Update(serial, [&](tokenbed::TokenRecord& record) { record.containers[object.Key()] = name; });
    return;
  }
  std::lock_guard lock(m_mutex);
  m_sessionObjects[SessionObjectKey(serial, object)] = name;
}

void ContainerNames::Erase(const std::string& serial, const tokenbed::ObjectIdentity& object) {
  if (object.onToken) {
    m_store.Update(serial, [&](tokenbed::TokenRecord& record) { record.containers.erase(object.Key()); });
    return;
  }
  std::lock_guard lock(m_mutex);
  m_sessionObjects.erase(SessionObjectKey(serial, object));
}

}  // namespace tokenmodule
