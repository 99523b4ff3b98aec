// The framework functions a plug-in can find by name through GetProc, in the documented order.
#include "base/cfg.h"
#include "base/cpu.h"
#include "base/dl.h"
#include "base/error.h"
#include "base/file.h"
#include "base/info.h"
#include "base/lang.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/miniconv.h"
#include "base/path.h"
#include "base/socket.h"
#include "base/str.h"
#include "base/switches.h"
#include "base/thread.h"
#include "base/timer.h"
#include "base/xml.h"
#include "base/z.h"

// One row a line, in table order.
// clang-format off
#define ROW(fn) {#fn, reinterpret_cast<void *>(&fn)}

// Ends with a null row, which GetProc's scan stops at; lookup is linear, so row order does not
// change results. ROW stringifies the identifier, so a plug-in must ask for the exact function
// name, including the leading underscore of entries such as "_SYS_MemGet" or "_SYS_StrDup". A new
// function gets a row before the terminator, and its header must be among the includes for the row
// to compile.
const SYS_dl_Func_t SYS_BaseFunctionList[] = {
    ROW(SYS_DbgSetFlag),
    ROW(SYS_DbgLogFile),
    ROW(SYS_DbgPrintf),
    ROW(SYS_DbgLog),
    ROW(SYS_DetectSystem),
    ROW(errClear),
    ROW(errSetCallback),
    ROW(errSetLastError),
    ROW(errSetLastErrorEx),
    ROW(errGetLastError),
    ROW(SYS_DlOpen),
    ROW(SYS_DlGetProc),
    ROW(SYS_DlClose),
    ROW(SYS_DlGetList),
    ROW(SYS_TimerGet),
    ROW(SYS_TimerSetAdjust),
    ROW(SYS_TimerReset),
    ROW(SYS_TimerPause),
    ROW(SYS_Sleep),
    ROW(SYS_MemInfo),
    ROW(_SYS_MemFree),
    ROW(SYS_MemDump),
    ROW(_SYS_MemGet),
    ROW(_SYS_MemRealloc),
    ROW(SYS_MemSize),
    ROW(_SYS_StrDup),
    ROW(SYS_MemTotal),
    ROW(SYS_MemAvail),
    ROW(SYS_GetCPU),
    ROW(SYS_CfgGet),
    ROW(SYS_CfgAdd),
    ROW(SYS_CfgLoad),
    ROW(SYS_CfgSave),
    ROW(SYS_FilePackOpen),
    ROW(SYS_FindPack),
    ROW(SYS_FileOpen),
    ROW(SYS_FileSeek),
    ROW(SYS_FileRead),
    ROW(SYS_FileWrite),
    ROW(SYS_FileGetStr),
    ROW(SYS_FilePutStr),
    ROW(SYS_FileClose),
    ROW(SYS_FileExist),
    ROW(SYS_FileSize),
    ROW(SYS_PathSetHomeBase),
    ROW(SYS_PathGet),
    ROW(SYS_MkDir),
    ROW(SYS_Glob),
    ROW(SYS_GlobFree),
    ROW(SYS_ZSetCompLevel),
    ROW(SYS_ZCompress),
    ROW(SYS_ZUncompress),
    ROW(SYS_ZCrc32),
    ROW(SYS_ZAdler),
    ROW(SYS_TrimLeft),
    ROW(SYS_StrSwap),
    ROW(SYS_StrRep),
    ROW(SYS_StrLwr),
    ROW(SYS_StrUpr),
    ROW(SYS_Trim),
    ROW(SYS_Items),
    ROW(SYS_Cut),
    ROW(SYS_Cuti),
    ROW(SYS_Cutu),
    ROW(SYS_Cutf),
    ROW(SYS_Str2Uri),
    ROW(SYS_Uri2Str),
    ROW(SYS_GetString),
    ROW(SYS_ThreadCreate),
    ROW(SYS_ThreadKill),
    ROW(SYS_ThreadExit),
    ROW(SYS_ThreadSelf),
    ROW(SYS_MutexCreate),
    ROW(SYS_MutexDestroy),
    ROW(SYS_MutexLock),
    ROW(SYS_MutexUnlock),
    ROW(SYS_IConvToUCS),
    ROW(SYS_LangSetFile),
    ROW(SYS_LangGetPhrase),
    ROW(SYS_LangDestroy),
    ROW(SYS_ListAddFirst),
    ROW(SYS_ListAddLast),
    ROW(SYS_ListDelItem),
    ROW(SYS_ListRemove),
    ROW(SYS_SocketResolve),
    ROW(SYS_SocketNew),
    ROW(SYS_SocketConnect),
    ROW(SYS_SocketListen),
    ROW(SYS_SocketAccept),
    ROW(SYS_SocketClear),
    ROW(SYS_SocketClose),
    ROW(SYS_SocketSend),
    ROW(SYS_SocketRead),
    ROW(SYS_SocketFGets),
    ROW(SYS_XMLOpen),
    ROW(SYS_XMLClose),
    ROW(SYS_XMLSetCB),
    ROW(SYS_XMLParse),
    {nullptr, nullptr},
};
// clang-format on
