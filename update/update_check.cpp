#include "update/update_check.h"

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "platform/online_check.h"
#include "update/updater_file.h"
#include "update/version_rules.h"

namespace update {
namespace {

// What both forms do; askUser selects the manual form.
CheckResult Check(DownloadSession& session, const CheckInputs& inputs, UpdateView& view, bool askUser) {
  if (inputs.baseUrl.empty()) return CheckResult::kNotOpened;
  const std::string versionUrl = VersionFileUrl(inputs.baseUrl);
  const download::BodyOutcome published = download::DownloadToMemory(session.RequestFor(versionUrl), kVersionReadSize);
  if (published.result != download::Result::kOk) {
    WriteLog("Update: the version file %s could not be read: %s", versionUrl.c_str(), published.error.c_str());
    return CheckResult::kNotOpened;
  }
  if (!PassesVersionTextCheck(published.body)) {
    WriteLog("Update: the published version text is not valid");
    return CheckResult::kInvalidVersion;
  }

  const int comparison = CompareVersions(inputs.ownVersion, published.body);
  if (comparison != kRemoteNewer) {
    WriteLog("Update: no newer version (comparison %d)", comparison);
    session.Close();
    view.ShowSize(LangText(L"22="));
    view.ShowStatus(LangText(L"19="));
    if (askUser) view.ShowMessage(LangText(L"63="), MessageIcon::kInformation);
    return CheckResult::kNoUpdate;
  }
  if (askUser && !view.AskYesNo(LangFormat(lang_format::kUpdateQuestion, kOwnFileName))) {
    session.Close();
    return CheckResult::kDeclined;
  }
  return DownloadVerifiedUpdater(session, inputs.baseUrl);
}

}  // namespace

SizeResult QueryUpdateSize(const DownloadSession& session, const std::string& baseUrl, UpdateView& view) {
  if (!session.IsOpen()) return SizeResult::kNotOpened;
  if (const std::optional<download::ModuleOff> off = download::WhyDownloadsAreOff()) {
    WriteLog("Update: no update can be looked for: %s", off->error.c_str());
    return SizeResult::kDownloadsOff;
  }
  if (!IsOnline() || baseUrl.empty()) return SizeResult::kNotOpened;
  view.ShowStatus(LangText(L"24="));
  const std::string url = SizeQueryUrl(baseUrl);
  const download::SizeOutcome size = download::QuerySize(session.RequestFor(url));
  if (size.result != download::Result::kOk) {
    WriteLog("Update: the size of %s could not be had: %s", url.c_str(), size.error.c_str());
    switch (size.result) {
      case download::Result::kNoLength: return SizeResult::kNoLength;
      case download::Result::kHttpError: return SizeResult::kNotPublished;
      default: return SizeResult::kNotOpened;
    }
  }
  view.ShowSize(FormatUpdateSize(size.length));
  return SizeResult::kKnown;
}

CheckResult CheckAndDownload(DownloadSession& session, const CheckInputs& inputs, UpdateView& view) {
  return Check(session, inputs, view, false);
}

CheckResult CheckAndDownloadWithPrompt(DownloadSession& session, const CheckInputs& inputs, UpdateView& view) {
  return Check(session, inputs, view, true);
}

}  // namespace update
