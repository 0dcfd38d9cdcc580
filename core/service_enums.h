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

// The service's name of the type ("PERSONAL", "ENTERPRISE", "STAFF"); "ENTERPRISE" for any other number.
std::wstring CustomerTypeToText(int type);

// The identity document of a person on the subscriber forms; the name with ":" prefixes the number
// in the subject ("CMND:", "HC:", ...).
enum PersonIdType {
  PERSON_ID_NONE = 0,
  PERSON_ID_CMND = 1,
  PERSON_ID_HC = 2,
  PERSON_ID_CCCD = 3,
  PERSON_ID_MST = 4,
  PERSON_ID_BHXH = 5,
};

// The identity document of an organisation ("MDV:", "MNS:", "QĐ:", "MST:", "BHXH:").
enum OrgIdType {
  ORG_ID_NONE = 0,
  ORG_ID_MDV = 1,
  ORG_ID_MNS = 2,
  ORG_ID_QD = 3,
  ORG_ID_MST = 4,
  ORG_ID_BHXH = 5,
};
