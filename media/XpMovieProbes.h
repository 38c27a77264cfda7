#pragma once
// The content probes of format detection for movie containers. Each reads only what it
// needs (chunk headers, a start code, packet headers), never trusts a size or offset from
// the file beyond the bytes it holds, and answers XP_FORMAT_ANY_MOVIE for anything it
// cannot read or recognise.
#include "foundation/XpString.h"

// AVI: the handler of the first video stream header. XP_FORMAT_AVI_DV ("dvsd"),
// XP_FORMAT_AVI_MJPEG ("MJPG", "mjpg") or XP_FORMAT_ANY_MOVIE.
int XpAviGetType(const XpString& path);
// MPEG program stream: the pack header's version bits. XP_FORMAT_MPEG1_SYSTEM,
// XP_FORMAT_MPEG2_PROGRAM or XP_FORMAT_ANY_MOVIE.
int XpMpegPackGetType(const XpString& path);
// MPEG transport stream (188- or 192-byte packets): the registration descriptor of the
// program map table within the first 400 KiB. XP_FORMAT_MPEG2_TS_TSHV,
// XP_FORMAT_MPEG2_TS_HDMV or XP_FORMAT_ANY_MOVIE.
int XpTransportStreamGetType(const XpString& path);
