// The synchronisation run: the token report, the answer's settings and notices, the contact prompt.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sync/token_sync.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"

namespace synctest {
namespace {

using Kinds = std::vector<std::string>;

ws::TokenInfo Notice(const std::wstring& text, const std::optional<std::wstring>& link = std::nullopt) {
  ws::TokenInfo info;
  info.textPushNotice = text;
  info.linkPushNotice = link;
  return info;
}

ws::TokenInfo Sticker(const ws::OptionalText& back, const ws::OptionalText& content, const ws::OptionalText& text,
                      const ws::OptionalText& url) {
  ws::TokenInfo info;
  info.stickerBgrColor = back;
  info.stickerContent = content;
  info.stickerTextColor = text;
  info.stickerUrl = url;
  return info;
}

ws::TokenInfo MenuLink(bool enabled, const std::wstring& name, const std::wstring& url) {
  ws::TokenInfo info;
  info.enableMenulink = enabled;
  info.menulinkName = name;
  info.menulinkUrl = url;
  return info;
}

ws::TokenWsResponse WithTokenInfo(const ws::TokenInfo& info) {
  ws::TokenWsResponse answer;
  answer.tokenInfo = info;
  return answer;
}

ws::TokenWsResponse WithLock(ws::TokenWsResponse answer) {
  answer.tokenBehaviors.push_back(Behavior(L"LOCK"));
  return answer;
}

class TokenSyncTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }
};

TEST_F(TokenSyncTest, ReportsTheTokenAndEachCertificateAsTheServiceSpellsThem) {
  const auto first = AddCertifiedKeyPair("C1", "8A1B",
                                         {{"C", "VN"},
                                          {"ST", "Hà Nội"},
                                          {"O", "Cty \"X\", Ltd"},
                                          {"CN", "Nguyễn Văn A"},
                                          {"UID", "CMND:012345678"},
                                          {"telephoneNumber", "0901234567"}});
  const auto second = AddCertifiedKeyPair("C2", "0A1B2C");

  EXPECT_EQ(Synchronise({}), 0);

  const auto received = Received(ws::Operation::GetTokenInfo);
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(received[0].tokenInfo);
  EXPECT_EQ(received[0].tokenInfo->tokenSn, Utf8ToWide(token.serial));
  EXPECT_EQ(received[0].tokenInfo->signCounter, 0);
  EXPECT_FALSE(received[0].tokenInfo->signEnabled);
  EXPECT_TRUE(received[0].authenticationCode);

  ws::CertificateRequest firstReport;
  firstReport.serialNumber = L"008a1b";
  firstReport.subjectDn =
      L"telephoneNumber=0901234567, 0.9.2342.19200300.100.1.1=CMND:012345678, CN=Nguyễn Văn A, "
      L"O=\"Cty \"X\", Ltd\", ST=Hà Nội, C=VN";
  firstReport.thumbprint = ThumbprintOf(first.certificate.get());
  ws::CertificateRequest secondReport;
  secondReport.serialNumber = L"0a1b2c";
  secondReport.subjectDn = L"CN=KW Sync Holder";
  secondReport.thumbprint = ThumbprintOf(second.certificate.get());
  EXPECT_EQ(received[0].certificateRequests, (std::vector<ws::CertificateRequest>{firstReport, secondReport}));
  EXPECT_EQ(ui.tokenState, 3);
}

TEST_F(TokenSyncTest, ATokenWithoutCertificatesSendsNoCertificateElement) {
  Synchronise({});
  const auto requests = service.requests(ws::Operation::GetTokenInfo);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body.find("certificateRequests"), std::string::npos);
}

TEST_F(TokenSyncTest, WithoutAnAnswerTheTickerIsShownAgainAndNothingQueuedRuns) {
  const testsvc::Answer failures[] = {testsvc::Answer::HttpError(503), testsvc::Answer::Drop(),
                                      testsvc::Answer::WithoutReturn()};
  for (const testsvc::Answer& failure : failures) {
    ui.events.clear();
    service.Enqueue(ws::Operation::GetTokenInfo, failure);
    EXPECT_EQ(Synchronise(), 0);
    EXPECT_EQ(ui.Kinds(), (Kinds{"state", "ticker-reapplied"}));
  }
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
}

TEST_F(TokenSyncTest, ARefusalIsShownAndEndsTheRun) {
  ws::TokenWsResponse answer = WithLock(WithTokenInfo(Notice(L"never shown")));
  answer.responseCode = 5;
  answer.responseMessage = L"Token not registered";
  answer.allowMultipleCertificatePerToken = true;

  EXPECT_EQ(Synchronise(answer), 0);

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "allow-multiple", "message"}));
  EXPECT_EQ(ui.events.back().text, L"Token not registered");
  EXPECT_EQ(ui.events.back().icon, MB_ICONERROR);
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
}

TEST_F(TokenSyncTest, TheStickerSetsTheTickerOnlyWhenItIsComplete) {
  Synchronise(WithTokenInfo(Sticker(L"#ABC", L"", L"FF0000", L"https://news.example/")));
  ASSERT_EQ(ui.tickerUpdates.size(), 1u);
  EXPECT_EQ(ui.tickerUpdates[0].backColour, 0xCCBBAAu);
  EXPECT_EQ(ui.tickerUpdates[0].textColour, 0x0000FFu);
  EXPECT_FALSE(ui.tickerUpdates[0].text);  // the configured text stays
  EXPECT_EQ(ui.tickerUpdates[0].linkUrl, L"https://news.example/");

  Synchronise(WithTokenInfo(Sticker(std::nullopt, L"News", L"0a8", L"")));
  EXPECT_EQ(ui.tickerUpdates.size(), 1u);  // no background colour: the ticker is left alone
}

TEST_F(TokenSyncTest, TheNoticeComesFirstThenTheContactPromptThenOnlyAWebLink) {
  ui.certificateInfos.resize(1);
  ui.certificateInfos[0].certType = L"PERSONAL";
  ui.certificateInfos[0].thumbprint = L"AB12";
  const struct {
    std::wstring link;
    bool opened;
  } cases[] = {
      {L"https://ca.example/notice?a=1&b=2", true},
      {L"http://ca.example/", true},
      {L"file:///etc/passwd", false},
      {L"/usr/bin/xterm", false},
      {L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.link));
    ui.events.clear();
    ws::TokenWsResponse answer = WithTokenInfo(Notice(L"Renew <b>now</b> & then", c.link));
    answer.requireCustomerInfo = true;
    Synchronise(answer);
    Kinds expected = {"state", "notice", "refresh-certificate-infos", "page:contact"};
    if (c.opened) expected.push_back("link");
    EXPECT_EQ(ui.Kinds(), expected);
    EXPECT_EQ(ui.Of("notice").at(0).text, L"Renew &lt;b&gt;now&lt;/b&gt; &amp; then");
    if (c.opened) {
      EXPECT_EQ(ui.events.back().text, c.link);
    }
  }
  ASSERT_FALSE(ui.contactPrompts.empty());
  EXPECT_EQ(ui.contactPrompts.back().endpoint, service.endpoint());
  EXPECT_EQ(ui.contactPrompts.back().certificateInfos, ui.certificateInfos);
}

TEST_F(TokenSyncTest, TheContactPromptRunsWithoutANotice) {
  ws::TokenWsResponse answer = WithTokenInfo(ws::TokenInfo{});
  answer.requireCustomerInfo = true;
  Synchronise(answer);
  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "refresh-certificate-infos", "page:contact"}));
}

TEST_F(TokenSyncTest, TheContactPromptGivesUpAfterItsRoundsAndTheRunGoesOn) {
  ui.contactAnswers = {IDCANCEL, IDCANCEL, IDCANCEL, IDCANCEL, IDCANCEL};
  ws::TokenWsResponse answer = WithLock(WithTokenInfo(ws::TokenInfo{}));
  answer.requireCustomerInfo = true;

  EXPECT_EQ(Synchronise(answer), 0);

  EXPECT_EQ(ui.contactPrompts.size(), static_cast<std::size_t>(kContactPromptRounds));
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);  // the LOCK
}

TEST_F(TokenSyncTest, TheContactPromptEndsTheRunWhenTheSessionCannotBeReopened) {
  ui.contactAnswers = {IDCANCEL};
  ws::TokenWsResponse answer = WithLock(WithTokenInfo(ws::TokenInfo{}));
  answer.requireCustomerInfo = true;
  bed.Remove(token.serial);

  EXPECT_EQ(Synchronise(answer), 1);

  EXPECT_EQ(ui.contactPrompts.size(), 1u);
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
}

TEST_F(TokenSyncTest, AnAnswerWithoutTokenInfoStillRunsTheQueue) {
  ws::TokenWsResponse answer = WithLock({});
  answer.requireCustomerInfo = true;
  Synchronise(answer);
  EXPECT_TRUE(ui.contactPrompts.empty());
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);
}

// The synchronisation's calls go through the program's one TLS client: after the run's first
// connection, every call resumes its TLS session, the next synchronisation's first one too.
TEST_F(TokenSyncTest, EveryCallAfterTheRunsFirstResumesItsTlsSession) {
  Synchronise(WithLock({}));
  Synchronise(WithLock({}));
  const std::vector<testsvc::RecordedRequest> received = service.requests();
  ASSERT_EQ(received.size(), 4u);  // getTokenInfo and the lock's report, twice
  for (std::size_t i = 1; i < received.size(); ++i) EXPECT_TRUE(received[i].tlsResumed) << "call " << i;
}

// Once the token has gone nothing more is done for it: what is still queued, behaviours and certificate
// requests alike, is dropped, and no page opens for it.
TEST_F(TokenSyncTest, WhatIsStillQueuedForARemovedTokenIsDropped) {
  const auto renewed = AddCertifiedKeyPair("C1", "0A0B");
  ws::CertificateRequest renewal;
  renewal.type = L"RENEWAL";
  renewal.sessionId = L"S-1";
  renewal.subjectDn = L"CN=KW Sync Holder, C=VN";
  renewal.oldSerialNumber = L"0a0b";
  renewal.certificationProfileId = 7;
  renewal.keysize = 2048;
  ws::TokenWsResponse answer;
  answer.tokenBehaviors = {Behavior(L"LOST"), Behavior(L"LOCK")};
  answer.certificateRequests = {renewal, renewal, renewal};
  const struct {
    const char* name;
    std::function<bool()> removed;
    std::size_t reports;
    std::size_t renewalPages;
    int droppedLines;
  } cases[] = {
      {"after the first behaviour", [this] { return !Received(ws::Operation::SetStatusInfo).empty(); }, 1, 0, 2},
      {"on the first renewal page", [this] { return !ui.renewals.empty(); }, 2, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reset();
    ui = RecordingUi();
    ServiceRecordsList({renewed.certificate.get()});
    ui.tokenRemoved = c.removed;
    const int droppedBefore = LogCount("queued operations dropped");
    Synchronise(answer);
    EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), c.reports);
    EXPECT_EQ(ui.renewals.size(), c.renewalPages);
    EXPECT_EQ(LogCount("queued operations dropped") - droppedBefore, c.droppedLines);
  }
}

TEST_F(TokenSyncTest, TheMenuLinkIsSetBehindTheWaitWindow) {
  Synchronise(WithTokenInfo(MenuLink(true, L"Portal", L"https://portal/")));
  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "wait", "wait-open", "menu-link", "wait-close"}));
  EXPECT_EQ(ui.Of("menu-link").at(0).text, L" Portal|https://portal/");

  ui.events.clear();
  Synchronise(WithTokenInfo(MenuLink(true, L"", L"https://portal/")));
  Synchronise(WithTokenInfo(MenuLink(false, L"Portal", L"https://portal/")));
  EXPECT_TRUE(ui.Of("menu-link").empty());
}

}  // namespace
}  // namespace synctest
