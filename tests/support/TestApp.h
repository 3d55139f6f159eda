#pragma once

#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QSharedPointer>

// An application class as a program provides one: it overrides the data
// center with the one a test sets in `center` (none until then). Only for
// suites that link the client library.
class TestApp : public CorvaleAppBase
{
public:
    using CorvaleAppBase::CorvaleAppBase;
    QSharedPointer<ZorvanDataCenter> dataCenter() override { return center; }
    QSharedPointer<ZorvanDataCenter> center;
};

// The running application of a suite whose main created a TestApp.
inline TestApp *testApp()
{
    return static_cast<TestApp *>(CorvaleAppBase::instance());
}
