// OnlineFetch: the HTTP side of the studio's online documents. It reads the
// settings of the configuration file (the document host, the parameter-set
// identifier, the document size cap), sends a document request, and runs
// the part of a completion that every document shares: the log lines, the
// size cap, the identifier test and storing the accepted text whole under
// "online_param". Walking a document is the caller's business.
//
// The host is a setting with no built-in value: without one nothing is
// requested and the caller's line says so. Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "kite/Http.h"

class OnlineFetch {
 public:
  // Settings of the configuration file.
  static constexpr const char* kHostSetting = "studio.documentHost";
  static constexpr const char* kIdSetting = "studio.parameterSetId";
  static constexpr const char* kMaxDocumentBytesSetting = "studio.maxDocumentBytes";
  // Built-in values of the identifier (8 hexadecimal digits) and of the cap.
  static constexpr const char* kDefaultId = "5d3e9a71";
  static constexpr int kDefaultMaxDocumentBytes = 65536;
  // Every request of the studio carries this tag.
  static constexpr const char* kRequestTag = "GET";

  OnlineFetch() = delete;

  // The host ("http://host[:port][/prefix]", no trailing '/'), or "" when
  // the setting is empty or is no http or https address (`why` says which).
  static std::string host(std::string* why = nullptr);
  // The configured identifier when it is 8 hexadecimal digits, else the
  // built-in one (logged).
  static std::string expectedId();
  static size_t maxDocumentBytes();

  // GET host + path with the tag "GET". False, with one line starting with
  // `what`, when there is no host; otherwise logs "<what> requested from
  // <address>".
  static bool send(const std::string& path, const std::string& what,
                   kite::HttpRequest::Callback done);

  // The opening of every completion: "%s completed" with a non-empty tag,
  // and "response failed" with "error buffer: %s" for a failed request.
  // True when there is a response and it succeeded.
  static bool succeeded(const kite::HttpResponse* response);

  // A document completion: succeeded(), "size: %d", the body, "DONE\n\n",
  // the size cap, the identifier test; an accepted body is stored whole
  // under "online_param". True when it was stored.
  static bool acceptDocument(const kite::HttpResponse* response);
};
