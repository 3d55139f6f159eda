#pragma once

class ServerState;

// Route groups register themselves: each Routes*.cpp defines one
//   static RouteGroup group("name", [](ServerState &s) { ... });
// and main() calls every group once, before the catch-all route.
using RouteGroupFn = void (*)(ServerState &);

struct RouteGroup
{
    RouteGroup(const char *name, RouteGroupFn fn);
};

void registerAllRouteGroups(ServerState &state);
