/*
 * Sets the answer limit on a context before its calls, and logs afterwards which limit ended a
 * call.
 */
#include "ws/answer_limits.h"

#include "core/log.h"
#include "stdsoap2.h"

namespace ws {

void LimitAnswers(soap* context) { context->recv_maxlength = kLongestAnswerBytes; }

void LogAnswerOverLimit(const soap* context) {
  // With no limit set, or a count within it, there is nothing to log.
  if (context->recv_maxlength == 0 || context->count <= context->recv_maxlength) return;
  WriteLog("The service's answer was not taken: it passed %zu bytes (%llu read)", kLongestAnswerBytes,
           static_cast<unsigned long long>(context->count));
}

void LogTextOverLimit(const TextOverLimit& text) {
  WriteLog("The service's answer was not taken: a text of %zu characters in it passed %zu", text.length,
           kLongestTextCharacters);
}

}  // namespace ws
