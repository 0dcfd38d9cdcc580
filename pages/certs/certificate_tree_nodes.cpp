/*
 * Turns the token's contents into a flat list of nodes, each tagged with its depth, in the order
 * the tree shows them. Certificates come first, paired with their containers by index. After them
 * come private-key containers that no certificate names. Key nodes are added by looking the
 * container name up in the public-key and private-key lists.
 */
#include "pages/certs/certificate_tree_nodes.h"

#include <algorithm>
#include <string>

#include "core/lang_text.h"

namespace {

constexpr int kCertificateImage = 1;
constexpr int kContainerImage = 2;

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::ranges::find(names, name) != names.end();
}

// The top node and its key container node.
void AddContainerNodes(std::vector<ui::TreeNode>& nodes, const std::wstring& certificateName,
                       const std::wstring& container) {
  nodes.push_back({.level = 0, .text = certificateName, .stateImage = kCertificateImage, .bold = true});
  nodes.push_back({.level = 1, .text = container, .stateImage = kContainerImage, .bold = true});
}

}  // namespace

std::vector<ui::TreeNode> CertificateTreeNodes(const TokenContents& contents) {
  const std::wstring certificateText = LangText(L"13=");
  const std::wstring publicKeyText = LangText(L"15=");
  const std::wstring privateKeyText = LangText(L"14=");
  std::vector<ui::TreeNode> nodes;
  // Names and containers are paired by index, and the longer list's extra entries get no node; for
  // example, three containers and two names give two certificates.
  const std::size_t count = std::min(contents.certContainers.size(), contents.certNames.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::wstring& container = contents.certContainers[i];
    AddContainerNodes(nodes, contents.certNames[i], container);
    // The tag is the certificate's index, which the page reads back to find it; key nodes carry no
    // tag.
    nodes.push_back({.level = 2, .text = certificateText, .tag = static_cast<int>(i)});
    if (Contains(contents.pubKeyContainers, container)) nodes.push_back({.level = 2, .text = publicKeyText});
    if (Contains(contents.privKeyContainers, container)) nodes.push_back({.level = 2, .text = privateKeyText});
  }
  for (const std::wstring& container : contents.privKeyContainers) {
    // Containers that belong to a certificate were already shown above.
    if (Contains(contents.certContainers, container)) continue;
    AddContainerNodes(nodes, L"", container);
    if (Contains(contents.pubKeyContainers, container)) nodes.push_back({.level = 2, .text = publicKeyText});
    nodes.push_back({.level = 2, .text = privateKeyText});
  }
  return nodes;
}
