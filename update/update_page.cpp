#include "update/update_page.h"

#include "core/lang_text.h"
#include "ui/fonts.h"
#include "ui/progress_ctrl.h"
#include "ui/ui_bridge.h"
#include "ui/win_types.h"
#include "update/own_version.h"

namespace {

constexpr int kTitle = 1121;
constexpr int kHiddenTitle = 151;
constexpr int kSizeLabel = 154;
constexpr int kStatusLabel = 155;
constexpr int kProgressLabel = 156;
constexpr int kSizeField = 158;
constexpr int kStatusField = 159;
constexpr int kProgressBar = 160;
constexpr int kProgressFull = 100;  // the top of the bar's range as made
constexpr int kUpdateButton = 153;
constexpr int kStopButton = 157;
constexpr int kCancelButton = 124;

wxFont ArialFont(int height, int weight) {
  ui::LogFont font;
  font.height = height;
  font.weight = weight;
  font.faceName = L"Arial";
  return ui::CreateFontIndirect(font);
}

unsigned IconFlag(update::MessageIcon icon) {
  switch (icon) {
    case update::MessageIcon::kInformation:
      return MB_ICONINFORMATION;
    case update::MessageIcon::kWarning:
      return MB_ICONWARNING;
    case update::MessageIcon::kError:
      return MB_ICONERROR;
  }
  return MB_ICONINFORMATION;
}

}  // namespace

CUpdate::CUpdate() : CPageDialog(150), m_controller(m_view, m_bUpdateReady, update::GetOwnVersionText()) {
  OnCommand(kUpdateButton, [this] { OnBnClickedUpdate(); });
  OnCommand(kStopButton, [this] { OnBnClickedStop(); });
  OnCommand(kCancelButton, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({kStopButton, kCancelButton});
}

CUpdate::~CUpdate() = default;

void CUpdate::SetBaseUrl(const std::wstring& baseUrl) { m_controller.SetBaseUrl(baseUrl); }

int CUpdate::StartAutoUpdateCheck() {
  m_controller.StartAutomaticCheck();
  return 0;
}

bool CUpdate::OnInitDialog() {
  CPageDialog::OnInitDialog();
  const wxFont title = ArialFont(12, 700);
  SetItemFont(kTitle, title);
  SetItemFont(kHiddenTitle, title);
  SetDlgItemLangText(kHiddenTitle, L"16=");
  ShowItem(kHiddenTitle, false);
  SetDlgItemLangText(kTitle, L"16=");

  const wxFont field = ArialFont(ui::HeightFromPoints(14), 400);
  for (const int id : {kSizeField, kStatusField, kSizeLabel, kStatusLabel, kProgressLabel}) SetItemFont(id, field);
  SetDlgItemLangText(kSizeField, L"21=");
  SetDlgItemLangText(kStatusField, L"19=");
  SetDlgItemLangText(kSizeLabel, L"17=");
  SetDlgItemLangText(kStatusLabel, L"18=");
  SetDlgItemLangText(kProgressLabel, L"20=");
  SetDlgItemLangText(kUpdateButton, L"157=");
  SetDlgItemLangText(kStopButton, L"158=");
  SetDlgItemLangText(kCancelButton, L"151=");

  m_bUpdateReady = false;
  ShowButtonsIdle();
  ScaleFromTemplate();
  return true;
}

bool CUpdate::PreTranslateMessage(const KeyMessage& message) {
  return message.message == WM_KEYDOWN && message.key == VK_ESCAPE;
}

void CUpdate::OnBnClickedUpdate() {
  ShowButtonsRunning();
  ShowProgress(0);  // the bar speaks of this check's download only
  m_controller.StartManualCheck();
}

void CUpdate::OnBnClickedStop() {
  m_controller.Stop();
  ShowButtonsIdle();
}

void CUpdate::OnBnClickedCancel() { OnBnClickedStop(); }

void CUpdate::ShowProgress(int position) {
  if (auto* bar = GetItem<CProgressCtrl>(kProgressBar)) bar->SetPos(position);
}

void CUpdate::ShowButtonsIdle() {
  EnableItem(kUpdateButton, true);
  EnableItem(kStopButton, false);
  EnableItem(kCancelButton, false);
}

void CUpdate::ShowButtonsRunning() {
  EnableItem(kUpdateButton, false);
  EnableItem(kStopButton, true);
  EnableItem(kCancelButton, true);
}

void CUpdate::PageView::Post(std::function<void(CUpdate&)> change) {
  ui::RunOnUi([alive = std::weak_ptr<bool>(m_page.m_alive), page = &m_page, change = std::move(change)] {
    if (alive.lock()) change(*page);
  });
}

void CUpdate::PageView::ShowSize(const std::wstring& text) {
  Post([text](CUpdate& page) { page.SetDlgItemText(kSizeField, text); });
}

void CUpdate::PageView::ShowStatus(const std::wstring& text) {
  Post([text](CUpdate& page) { page.SetDlgItemText(kStatusField, text); });
}

void CUpdate::PageView::ShowDownloaded() {
  Post([](CUpdate& page) { page.ShowProgress(kProgressFull); });
}

void CUpdate::PageView::ShowMessage(const std::wstring& text, update::MessageIcon icon) {
  m_page.MessageBox(text, LangText(L"90="), MB_OK | IconFlag(icon));
}

bool CUpdate::PageView::AskYesNo(const std::wstring& text) {
  return m_page.MessageBox(text, LangText(L"90="), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CUpdate::PageView::ShowIdle() {
  Post([](CUpdate& page) { page.ShowButtonsIdle(); });
}
