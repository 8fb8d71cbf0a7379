#pragma once

#include "core/api/apiresult.h"

#include <QString>

namespace velmo::core {

class ApiClient;
class ApiRequest;

// What an answer must hold. A success status with an answer shaped otherwise is a failure of its
// own kind (the answer came but cannot be read), never an empty list or a blank record.
enum class AnswerShape {
    Anything, // files and other raw bodies
    Json,     // a JSON body; an empty body (or 204) is not an answer
    List,     // a list of records, bare or as a page (`data.data`)
    Object,   // one record
};

// The text of an answer that came but could not be read (a translation key).
QString unreadableAnswerText();

// Sets what `request`'s answer must hold. GETs expect JSON, and a GET with `per_page` expects a
// list of at most that many rows; services tell the rest. `pageSize` > 0 keeps only that many rows.
void expectAnswer(ApiRequest *request, AnswerShape shape, int pageSize = 0);
AnswerShape expectedAnswer(const ApiRequest *request);
int expectedPageSize(const ApiRequest *request);

// Turns a successful `result` whose `data` is not of `shape` into an unreadable failure; a list
// longer than `pageSize` (> 0) keeps only the page asked for.
void checkAnswerShape(ApiResult &result, AnswerShape shape, int pageSize = 0);

// An answer came (a success status) but could not be read or broke off on the way.
bool isUnreadable(const ApiResult &result);

// Every call is abandoned after `ms` even while bytes trickle in (0: never); by default 5 minutes.
void setAnswerDeadline(ApiClient *client, int ms);
int answerDeadline(const ApiClient *client);

} // namespace velmo::core
