#pragma once

#include <string>
#include <string_view>

// The type of a queued or requested token or certificate operation, as the service names it.
enum RequestType {
  INITIALIZE = 0,
  PERMANENT_INITIALZED = 1,
  LOCK = 2,
  UNLOCK = 3,
  CHANGE_SOPIN = 4,
  LOST = 5,
  RE_OPERATION = 6,
  DELETE_REVOKED_CERT = 7,
  ISSUE = 8,
  RENEWAL = 9,
  CHANGE_INFO = 10,
  REISSUE = 11,
  COMPENSATION = 12,
  REVOKE = 13,
  UNKNOWN_REQUEST_TYPE = 14,
};

// Case-insensitive; any other text gives UNKNOWN_REQUEST_TYPE.
RequestType RequestTypeFromText(std::wstring_view text);

// The service's name of the type; empty text for any other number.
std::wstring RequestTypeToText(int type);

// The kind of subscriber.
enum CustomerType {
  PERSONAL = 0,
  ENTERPRISE = 1,
  STAFF = 2,
};

// Case-insensitive; any other text (an empty one too) gives ENTERPRISE.
CustomerType CustomerTypeFromText(std::wstring_view text);
