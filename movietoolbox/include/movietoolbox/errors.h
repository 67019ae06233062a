// Result codes, with the numbers the QuickTime API publishes, so callers
// that compare against those numbers see what they expect.
#pragma once
#include "movietoolbox/types.h"

namespace mtb {

enum : OSErr {
    noErr = 0,
    // File and Memory Manager
    ioErr = -36,
    bdNamErr = -37,
    eofErr = -39,
    fnfErr = -43,
    dupFNErr = -48,
    paramErr = -50,
    permErr = -54,
    memFullErr = -108,
    nilHandleErr = -109,
    dirNFErr = -120,
    userCanceledErr = -128,
    notAFileErr = -1302,  // a folder where a file was expected
    // Movie Toolbox
    couldNotResolveDataRef = -2000,
    badImageDescription = -2001,
    badPublicMovieAtom = -2002,
    cantFindHandler = -2003,
    cantOpenHandler = -2004,
    badComponentType = -2005,
    noMediaHandler = -2006,
    noDataHandler = -2007,
    invalidMedia = -2008,
    invalidTrack = -2009,
    invalidMovie = -2010,
    invalidSampleTable = -2011,
    invalidDataRef = -2012,
    invalidHandler = -2013,
    invalidDuration = -2014,
    invalidTime = -2015,
    badEditList = -2017,
    mediaTypesDontMatch = -2018,
    progressProcAborted = -2019,
    invalidEditState = -2023,
    userDataItemNotFound = -2026,
    badTrackIndex = -2028,
    trackIDNotFound = -2029,
    trackNotInMovie = -2030,
    timeNotInTrack = -2031,
    timeNotInMedia = -2032,
    badEditIndex = -2033,
    invalidSampleNum = -2037,
    invalidChunkNum = -2038,
    invalidSampleDescIndex = -2039,
    invalidSampleDescription = -2041,
    dataNotOpenForRead = -2042,
    dataNotOpenForWrite = -2043,
    endOfDataReached = -2046,
    noMovieFound = -2048,
    badDataRefIndex = -2050,
    featureUnsupported = -2053,
};

}  // namespace mtb
