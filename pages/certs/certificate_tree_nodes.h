#pragma once

#include <vector>

#include "token/token_contents.h"
#include "ui/tree_node.h"

// The certificate page's tree for the token's contents, in the order it shows them (any thread: the
// page's worker makes it beside the reading, so that the UI thread only puts it in):
//   - each certificate (its common name, state image 1, bold), in the token's order, with its key
//     container (the container name, state image 2, bold) under it, and under that the certificate
//     itself ("13=", tagged with the certificate's index), the public key ("15=") when the container
//     has one, and the private key ("14=") when it has one;
//   - then each private key's container that no certificate uses, under a top node without text, with
//     "15=" when the container has a public key, and "14=".
std::vector<ui::TreeNode> CertificateTreeNodes(const TokenContents& contents);
