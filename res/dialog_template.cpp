/*
 * Builds one id-to-template map on the first call to ProgramTemplates() or FindDialogTemplate(),
 * from the list that AllProgramTemplates() returns, and answers lookups with the stored pointers;
 * an id that is missing gives nullptr.
 */
#include "res/dialog_template.h"

namespace res {

// Generated from the files of res/dialogs/.
std::vector<const DialogTemplate*> AllProgramTemplates();

TemplateTable::TemplateTable(const std::vector<const DialogTemplate*>& templates) {
  // emplace keeps the first entry when an id repeats.
  for (const DialogTemplate* t : templates) m_templates.emplace(t->id, t);
}

const DialogTemplate* TemplateTable::Find(int id) const {
  const auto it = m_templates.find(id);
  return it == m_templates.end() ? nullptr : it->second;
}

std::vector<int> TemplateTable::Ids() const {
  std::vector<int> ids;
  for (const auto& [id, t] : m_templates) ids.push_back(id);
  return ids;
}

const TemplateTable& ProgramTemplates() {
  static const TemplateTable table(AllProgramTemplates());
  return table;
}

const DialogTemplate* FindDialogTemplate(int id) { return ProgramTemplates().Find(id); }

}  // namespace res
