/*
 * Defines the JSON text that deviceConfig starts out with.
 */
#include "services/AppHostConfig.h"

const char *const AppHostConfig::DefaultDeviceConfig
    = "{\"platform\":\"Agora\",\"studentVideoProfileType\":36,\"systemStreamAdjustEnable\":false,"
      "\"teacherVideoProfileType\":36}";
