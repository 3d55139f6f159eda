/*
 * Stores the reply unparsed; ZorvanTeacher calls this before reading its fields.
 */
#include "services/ZorvanUser.h"

void ZorvanUser::fromJson(const QString &text)
{
    userInfo = text;
}
