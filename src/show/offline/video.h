// "-video FILE [-fps N] [-from MS] [-to MS] [-crf Q]": the show rendered at a fixed rate of show time and
// encoded with its music by ffmpeg into MP4 (H.264 + AAC), WebM (VP9 + Opus) or MKV, by the file's extension.
#pragma once

// Frame K of a video at FPS frames per second shows the show time K * 1000 / FPS (whole ms), so that a
// render cut into -from/-to segments gives the same frames as one render of the whole range.
int VIDEO_FrameTime(long k, int fps);
// The first frame at or after show time MS.
long VIDEO_FirstFrameAt(int ms, int fps);

// Renders and encodes; the exit status: 0 done, 1 ffmpeg missing or failing, 2 bad switch values,
// 130 stopped by Ctrl-C or a close request (the file is finished and playable up to there).
int SHOW_Video(void);
