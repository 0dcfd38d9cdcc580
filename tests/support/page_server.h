#pragma once

#include <atomic>
#include <string>
#include <thread>

// A plain HTTP server on 127.0.0.1 and a free port that answers every GET with one HTML page, for web
// views under test: the web panel shows only web addresses, and a web engine trusts no test CA. It
// counts the page's loads by web engines (requests whose agent names AppleWebKit), so that a test or
// a benchmark knows when a web view has asked for the page.
class PageServer {
 public:
  explicit PageServer(std::string html);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string url() const;  // "http://127.0.0.1:<port>/page.html"
  int webEngineLoads() const { return m_webEngineLoads; }

 private:
  void Serve();
  void Answer(int connection);

  std::string m_html;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_webEngineLoads{0};
  std::thread m_thread;
};
