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
