// Movie data on the network (not QuickTime API). Movies opened from http or
// https URLs read their data from that server; a movie's own 'url ' data
// references to http or https are followed only when the movie itself came
// from that server, or when the program allows it here.
#pragma once
#include "movietoolbox/movies.h"

extern "C" {

/// Off by default: a local movie whose data lives on a server makes no
/// request, and its samples fail with couldNotResolveDataRef.
void SetFollowNetworkDataReferences(Boolean allow);
Boolean GetFollowNetworkDataReferences(void);

}  // extern "C"
