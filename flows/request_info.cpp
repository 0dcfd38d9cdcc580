#include "flows/request_info.h"

#include "token/subject_dn.h"

CRequestInfo RequestInfoFromCertificate(const CertificateFacts& facts, CustomerType customerType) {
  const CertSubjectFields& subject = facts.subject;
  return CRequestInfo{
      .cn = subject.cn,
      .personId = facts.PersonFor(customerType).value,
      .e = subject.e,
      .telephoneNumber = subject.telephoneNumber,
      .t = StripEnclosingQuotes(subject.t),
      .ou = subject.ou,
      .o = subject.o,
      .corporationId = facts.corporationId,
      .orgId = facts.OrganisationFor(customerType).value,
      .l = subject.l,
      .st = subject.st,
      .c = subject.c,
  };
}

CertificatePageReading ReadCertificateForPage(const CertificateFacts& facts,
                                              const std::vector<ws::CertificateInfo>& certInfos) {
  const CustomerType customerType = CertificateCustomerType(facts, certInfos);
  CertificateSubscriber subscriber = ReadCertificateSubscriber(facts, customerType);
  subscriber.subject.t = facts.subject.t;
  CertificatePageReading reading{.customerType = customerType,
                                 .rows = ReadOnlySubscriberRows(subscriber),
                                 .requestInfo = RequestInfoFromCertificate(facts, customerType)};
  reading.requestInfo.t = facts.subject.t;
  return reading;
}

CRequestInfo RequestInfoFromSubjectFields(const SubjectFields& fields) {
  return CRequestInfo{.cn = fields.cn,
                      .personId = fields.personNumber,
                      .e = fields.e,
                      .telephoneNumber = fields.phone,
                      .t = fields.t,
                      .ou = fields.ou,
                      .o = fields.o,
                      .corporationId = {},
                      .orgId = fields.orgNumber,
                      .l = fields.l,
                      .st = fields.st,
                      .c = {}};
}
