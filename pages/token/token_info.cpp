#include "pages/token/token_info.h"

#include <optional>
#include <string>
#include <utility>

#include "pages/page_frame.h"

namespace {
// The value edits, row by row; each row's label is the control before it.
constexpr int kLabelValue = 1246;
constexpr int kSerialValue = 1248;
constexpr int kTotalMemoryValue = 1250;
constexpr int kFreeMemoryValue = 1252;
constexpr int kMaxPinLengthValue = 1254;
constexpr int kMinPinLengthValue = 1256;
constexpr int kHardwareVersionValue = 1258;
constexpr int kFirmwareVersionValue = 1260;
}  // namespace

CTokenInfo::CTokenInfo() : CPageDialog(1242) {
  UseFlatEdits({kLabelValue, kSerialValue, kTotalMemoryValue, kFreeMemoryValue, kMaxPinLengthValue, kMinPinLengthValue,
                kHardwareVersionValue, kFirmwareVersionValue});
}

bool CTokenInfo::OnInitDialog() {
  SetItemFont(1261, pages::PointFont(14, 700));
  const wxFont body = pages::PointFont(10, 400, L"");
  for (int id = 1245; id <= 1260; ++id) SetItemFont(id, body);
  ScaleFromTemplate();
  return true;
}

void CTokenInfo::OnShowWindow(bool show) {
  if (!show) {
    m_read.Drop();
    ShowFacts({});  // every value empty
    return;
  }
  // A failed read is logged and the rows stay as they are.
  m_read.Start<std::optional<TokenFacts>>(*this, "token information", [] { return ReadTokenFacts(); },
                                          [this](std::optional<TokenFacts>& read) {
                                            if (read) ShowFacts(*read);
                                          });
}

void CTokenInfo::ShowFacts(const TokenFacts& facts) {
  const std::pair<int, const std::wstring*> rows[] = {
      {kLabelValue, &facts.label},
      {kSerialValue, &facts.serial},
      {kTotalMemoryValue, &facts.totalMemory},
      {kFreeMemoryValue, &facts.freeMemory},
      {kMaxPinLengthValue, &facts.maxPinLength},
      {kMinPinLengthValue, &facts.minPinLength},
      {kHardwareVersionValue, &facts.hardwareVersion},
      {kFirmwareVersionValue, &facts.firmwareVersion},
  };
  for (const auto& [id, value] : rows) SetDlgItemText(id, *value);
}

bool CTokenInfo::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }
