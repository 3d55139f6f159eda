#pragma once

// The face-effect processor's control interface lives with the processor.
#include "video_faceunity/VideoFrameObserverHandler.h"
