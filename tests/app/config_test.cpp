// The downloaded configuration: how a file's values are taken, and its download from the service.
#include <gtest/gtest.h>

#include <atomic>

#include "app/config_download.h"
#include "app/config_values.h"
#include "tests/app/app_world.h"
#include "tests/support/condition_wait.h"

namespace {

// Builds the values each file is applied over, and also the base of every expectation. A key a
// file must not change therefore shows as its start value. The endpoint and update base start on
// https, so a refused http value shows as left unchanged.
ConfigValues StartValues() {
  ConfigValues values;
  values.tickerText = L"ticker of 74=";
  values.linkUrl = L"https://link.of/75=";
  values.wsUrl = "https://builtin.example/TokenService/TokenWS";
  values.downloadBaseUrl = L"https://builtin.example/download/tokenV1/";
  return values;
}

// Each case gives the file text, the changes it makes to the start values, and whether it arrived
// over verified TLS (true unless the case says otherwise).
TEST(ConfigValuesTest, FilesApplyByTheirRules) {
  const struct {
    const char* name;
    const wchar_t* text;
    std::function<void(ConfigValues&)> expect;  // changes from the start values
    bool overTls = true;                         // the file came from a verified https server
  } cases[] = {
      {"no known key turns the services on", L"hello", [](ConfigValues&) {}},
      {"ID06=0 turns the services off", L"ID06=0\r\n", [](ConfigValues& v) { v.onlineServices = false; }},
      {"ID06 with text reads as 0", L"ID06=off\r\n", [](ConfigValues& v) { v.onlineServices = false; }},
      {"ID06=1", L"ID06=1\r\n", [](ConfigValues&) {}},
      {"an empty ID04 keeps the ticker, an empty ID05 empties the link", L"ID04=\r\nID05=\r\n",
       [](ConfigValues& v) { v.linkUrl.clear(); }},
      {"values lose CR LF and blanks", L"ID04=  News  \r\nID01= 7 \r\nID32=\tx\r\n",
       [](ConfigValues& v) {
         // Blanks include the tab: "  News  " gives "News", " 7 " gives the number 7, and "\tx"
         // gives "x".
         v.tickerText = L"News";
         v.configId01 = 7;
         v.configId32 = L"x";
       }},
      {"the first occurrence counts, also inside another value",
       L"ID11=aID07=https://inside.example/ws\r\nID07=https://second.example/ws\r\nID04=first\r\nID04=second\r\n",
       [](ConfigValues& v) {
         // ID11's value runs up to the CR LF, so it takes the embedded "ID07=…" text as well. The
         // ID07 lookup still finds that first occurrence, inside ID11's value, and not the second
         // line. Of the two ID04 lines, the first one wins.
         v.configId11 = L"aID07=https://inside.example/ws";
         v.wsUrl = "https://inside.example/ws";
         v.tickerText = L"first";
       }},
      {"https endpoint and update base are taken",
       L"ID07=https://ws.example/TokenService/TokenWS\r\nID08=https://dl.example/download/tokenV1/\r\n",
       [](ConfigValues& v) {
         // Over TLS, an https endpoint and an https update base are both accepted.
         v.wsUrl = "https://ws.example/TokenService/TokenWS";
         v.downloadBaseUrl = L"https://dl.example/download/tokenV1/";
       }},
      {"plain http endpoint and update base are refused",
       L"ID07=http://ws.example/TokenService/TokenWS\r\nID08=http://dl.example/\r\n", [](ConfigValues&) {}},
      {"a file fetched over plain http sets neither endpoint nor update base",
       L"ID07=https://ws.example/TokenService/TokenWS\r\nID08=https://dl.example/download/tokenV1/\r\nID04=News\r\n",
       [](ConfigValues& v) { v.tickerText = L"News"; }, false},
      {"other schemes are refused", L"ID07=file:///etc/passwd\r\nID08=ftp://dl.example/\r\n", [](ConfigValues&) {}},
      {"the web panel page and the stored values", L"ID09=https://ca.example/about\r\nID22=z\r\nID01=x\r\n",
       [](ConfigValues& v) {
         // ID01=x is not a number and reads as 0, the same way text in ID06 does. No ID06 is
         // present, so the services stay on.
         v.webPanelUrl = L"https://ca.example/about";
         v.configId22 = L"z";
         v.configId01 = 0;
       }},
  };
  // Each case starts from fresh values, so no case can inherit what an earlier one applied.
  for (const auto& c : cases) {
    ConfigValues values = StartValues();
    values.onlineServices = false;  // whatever it was, a file decides
    // With overTls false, only ID07 and ID08 are dropped; the other keys still apply.
    ApplyRemoteConfig(ParseRemoteConfig(c.text), c.overTls, values);
    // `expected` keeps ConfigValues' default for onlineServices. A case that leaves it alone
    // therefore expects the file to switch the services back on after they were cleared above.
    ConfigValues expected = StartValues();
    c.expect(expected);
    // The fields are compared one by one, and each failure carries the case's name.
    EXPECT_EQ(values.onlineServices, expected.onlineServices) << c.name;
    EXPECT_EQ(values.configId01, expected.configId01) << c.name;
    EXPECT_EQ(values.tickerText, expected.tickerText) << c.name;
    EXPECT_EQ(values.linkUrl, expected.linkUrl) << c.name;
    EXPECT_EQ(values.wsUrl, expected.wsUrl) << c.name;
    EXPECT_EQ(values.downloadBaseUrl, expected.downloadBaseUrl) << c.name;
    EXPECT_EQ(values.webPanelUrl, expected.webPanelUrl) << c.name;
    EXPECT_EQ(values.configId11, expected.configId11) << c.name;
    EXPECT_EQ(values.configId22, expected.configId22) << c.name;
    EXPECT_EQ(values.configId32, expected.configId32) << c.name;
  }
}

// Each test gets a fresh AppWorld, with its own served files, environment and log.
class ConfigDownloadTest : public testing::Test {
 protected:
  AppWorld world;
};

TEST_F(ConfigDownloadTest, TheFileComesFromTheDownloadBaseAsText) {
  // The served file is UTF-8 bytes; the download must hand it back decoded to wide text.
  world.ServeConfig("ID04=Tin m\xE1\xBB\x9Bi\r\nID06=1\r\n");
  // A null cancel flag means nothing can cancel this download.
  const auto text = DownloadRemoteConfig(world.downloadBase(), nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, L"ID04=Tin mới\r\nID06=1\r\n");
  // The file name is appended after a "/" even when the base already ends in one, which gives the
  // double slash. Building the URL sends no request.
  EXPECT_EQ(RemoteConfigUrl("https://h/download/tokenV1/"), "https://h/download/tokenV1//zel_rar11_v1_mgr.cfg");
  const auto requests = world.service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/" + AppWorld::ConfigPath());
  EXPECT_EQ(requests[0].Header("User-Agent"), "DownloadConfig");
}

TEST_F(ConfigDownloadTest, AMissingFileOrAnUntrustedServerGivesNothing) {
  // Nothing is served yet, so the service answers 404; that counts as a failure and is logged
  // once.
  EXPECT_FALSE(DownloadRemoteConfig(world.downloadBase(), nullptr));  // 404: its page is no configuration
  EXPECT_EQ(world.LogCount("Configuration download failed"), 1);

  world.ServeConfig("ID06=0");
  // Without the CA bundle the certificate check fails before any request reaches the service.
  world.env.Remove("CaBundlePath");
  EXPECT_FALSE(DownloadRemoteConfig(world.downloadBase(), nullptr));
  EXPECT_EQ(world.service.requests().size(), 1u);  // the second never got past the certificate
}

TEST_F(ConfigDownloadTest, AStalledServerIsLeftAtTheTimeOut) {
  // The file stalls after its first byte within the test: only the time-out can end the download.
  world.service.SetFile(AppWorld::ConfigPath(),
                        {.content = "ID06=0\r\n", .chunkBytes = 1, .chunkDelay = testing_support::kLongerThanAnyRun});
  // A one-second time-out is the only thing that ends the stalled transfer; the failure and the
  // time-out are each logged once.
  world.env.Set("ConfigTimeoutSeconds", "1");
  EXPECT_FALSE(DownloadRemoteConfig(world.downloadBase(), nullptr));
  EXPECT_EQ(world.LogCount("Configuration download failed"), 1);
  EXPECT_EQ(world.LogCount("timed out"), 1);

  // A cancel flag that is already set also gives no configuration.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(DownloadRemoteConfig(world.downloadBase(), &cancel));
}

}  // namespace
