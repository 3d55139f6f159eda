#pragma once

#include "CKXObject.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

// What the calls of the operation table need from the test: the login of a
// fresh sign-in of the demo student and a few values the school server knows.
struct OperationContext
{
    int userId = 0;
    std::string token;
    std::string voiceFile; // a small file for the uploads
    int64_t lessonStart = 0; // start time of the demo lesson cls-1001
};

// One call of the request interface with the wire form it must produce. The
// expected texts may hold the placeholders {token} and {start}, replaced by the
// context's token and lesson start.
struct OperationRow
{
    const char *name;
    UserType role;
    // Makes the call with `login` as its login information (where it takes
    // one) and `result` as its result text.
    std::function<int(kxHttp::CKXObject &, const OperationContext &, const std::string &login,
                      std::string &result)>
        call;
    const char *method; // "GET" or "POST"
    const char *path;
    const char *query; // the raw query after "?"
    enum Body { None, Form, Json } body;
    // Form: the parts as compact JSON {name: text}, the file part as
    // "@<file name>"; Json: the exact body text.
    const char *content;
    const char *partOrder; // Form: the part names in wire order, comma-separated
    bool needsLogin; // checks the login first and sends it as the cookie
    bool withResult; // reads the reply's `result` into the result text
    int failureText; // number of the operation's failure text, 0 for none
    int code; // result against the school server's own answer
    bool testRegion = false; // [region] test=2 in the override file for the call
};

const std::vector<OperationRow> &operationRows();

// The login information of the role for the context's sign-in.
std::string loginInfoFor(UserType role, const OperationContext &context);

// The expected text with the context's values in place of the placeholders.
QString expand(const char *text, const OperationContext &context);
