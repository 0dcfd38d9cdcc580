#include "update/update_runs.h"

#include "core/lang_format_keys.h"
#include "core/lang_text.h"

namespace update {
namespace {

// Downloads are off, and why: the place that lets others change the download module, when that is why.
std::wstring DownloadsOffText() {
  const std::optional<download::ModuleOff> off = download::WhyDownloadsAreOff();
  if (off && off->exposed) return LangFormat(lang_format::kDownloadsOffUpdate, off->exposed->path.string());
  return LangText(L"877=");
}

}  // namespace

CheckResult RunAutomaticCheck(DownloadSession& session, const CheckInputs& inputs, UpdateView& view,
                              std::atomic<bool>& updateReady) {
  const CheckResult result = CheckAndDownload(session, inputs, view);
  if (result == CheckResult::kDownloaded) updateReady = true;
  return result;
}

ManualResult RunManualCheck(DownloadSession& session, const CheckInputs& inputs, UpdateView& view,
                            std::atomic<bool>& updateReady) {
  ManualResult outcome;
  outcome.size = QueryUpdateSize(session, inputs.baseUrl, view);
  if (outcome.size == SizeResult::kNotPublished) {
    // The server works: the update is what is missing, as when the check cannot have it.
    view.ShowMessage(LangText(L"62="), MessageIcon::kWarning);
    view.ShowStatus(LangText(L"23="));
    return outcome;
  }
  if (outcome.size == SizeResult::kDownloadsOff) {
    view.ShowMessage(DownloadsOffText(), MessageIcon::kError);
    view.ShowStatus(LangText(L"23="));
    return outcome;
  }
  if (outcome.size != SizeResult::kKnown) {
    view.ShowMessage(LangText(L"60="), MessageIcon::kError);
    view.ShowStatus(LangText(L"60="));
    return outcome;
  }
  outcome.check = CheckAndDownloadWithPrompt(session, inputs, view);
  switch (*outcome.check) {
    case CheckResult::kDownloaded:
      view.ShowStatus(LangText(L"61="));
      view.ShowDownloaded();
      view.ShowMessage(LangText(L"61="), MessageIcon::kInformation);
      updateReady = true;  // after the box: the updater starts once the holder has read it
      break;
    case CheckResult::kNoUpdate:  // the check has said so
      break;
    case CheckResult::kDeclined:
      view.ShowSize(LangText(L"22="));
      view.ShowStatus(LangText(L"19="));
      break;
    case CheckResult::kNotOpened:
    case CheckResult::kNotVerified:
    case CheckResult::kInvalidVersion:
      view.ShowMessage(LangText(L"62="), MessageIcon::kWarning);
      view.ShowStatus(LangText(L"23="));
      break;
  }
  return outcome;
}

}  // namespace update
