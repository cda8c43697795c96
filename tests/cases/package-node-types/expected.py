# -*- coding: gbk -*-
'''
----------------------------------------------------------------
内部名称：types
说    明：every node type
备    注：VelmoraZEM编译器V3.00 业务组件编译模式
----------------------------------------------------------------
'''


'''
自动产生import:
时间戳：2026-01-02 03:04:05.006
'''
from types import FunctionType;
from ZEMLogger import LoggerDebug as ZEMLoggerDebug;
from ZEMLogger import LoggerTrace as ZEMLoggerTrace;

from acct import Keys as acct_Keys;
from lib import COMP_Fallback_ENTRY as lib_Fallback;
from other import COMP_Comp_ENTRY as other_Comp;
from acct import GetBal as acct_GetBal;
from skip import Me as skip_Me;



'''
自动产生几个关键的全局对象:
'''
__EXCP__ = None;
__ECD__ = "UNDEF";
__MSG__ = "";
__RST__ = "N";



'''
这是由编译器自动产生的内部函数。
METHOD: ZEMC_Builtin_Object2Str(argObject)
功  能：把常用Python对象转换成字符串
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_Object2Str(argObject):
    _StrLog_ = "";
    try:
        if(type(argObject) is dict):
            _StrLog_ = "{";
            _sep_ = "";
            for _key_ in argObject.keys():
                _val_ = argObject[_key_];
                _StrLog_ += _sep_;
                if(type(_val_) is dict):
                    _StrLog_ += "'"+_key_+"': "+ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is list):
                    _StrLog_ += "'"+_key_+"': "+ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is tuple):
                    _StrLog_ += "'"+_key_+"': "+ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is str):
                    _StrLog_ += "'"+_key_+"': '"+_val_+"'";
                else:
                    _StrLog_ += "'"+_key_+"': "+str(_val_);
                _sep_=",";
            _StrLog_ += "}";
        elif(type(argObject) is list):
            _StrLog_ = "[";
            _sep_ = "";
            for _val_ in argObject:
                _StrLog_ += _sep_;
                if(type(_val_) is dict):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is list):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is tuple):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is str):
                    _StrLog_ += "'"+_val_+"'";
                else:
                    _StrLog_ += str(_val_);
                _sep_=",";
            _StrLog_ += "]";
        elif(type(argObject) is tuple):
            _StrLog_ = "(";
            _sep_ = "";
            for _val_ in argObject:
                _StrLog_ += _sep_;
                if(type(_val_) is dict):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is list):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is tuple):
                    _StrLog_ += ZEMC_Builtin_Object2Str(_val_);
                elif(type(_val_) is str):
                    _StrLog_ += "'"+_val_+"'";
                else:
                    _StrLog_ += str(_val_);
                _sep_=",";
            _StrLog_ += ")";
        elif(type(argObject) is str):
            _StrLog_ += "'"+argObject+"'";
        else:
            _StrLog_ += str(argObject);

        return _StrLog_;
    except:
        return "";


'''
这是由编译器自动产生的内部函数。
METHOD: ZEMC_Builtin_LoggerTraceVar(argVarName,argVarObject)
功  能：记录Python对象日志
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_LoggerTraceVar(argVarName,argVarObject):
    try:
        _StrLog_ = argVarName + "=" + ZEMC_Builtin_Object2Str(argVarObject);
        ZEMLoggerTrace(_StrLog_);
        return True;
    except:
        return False;


'''
这是由编译器自动产生的校验函数。
METHOD: ZEMC_Builtin_SetGlobalError(argMsgType,argMsgCode,argMsgText)
功  能：构造设置全局错误
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SetGlobalError(argMsgType,argMsgCode,argMsgText):
    global __RST__;
    global __ECD__;
    global __MSG__;
    __RST__ = str(argMsgType);
    __ECD__ = str(argMsgCode);
    __MSG__ = str(argMsgText);
    ZEMLoggerTrace("__RST__ = "+str(__RST__));
    ZEMLoggerTrace("__ECD__ = "+str(__ECD__));
    ZEMLoggerTrace("__MSG__ = "+str(__MSG__));

'''
这是由编译器自动产生的 获取全局异常委托函数
METHOD: ZEMC_Builtin_GetDefaultExceptNode(argDefault)
功  能：获取全局异常委托函数
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_GetDefaultExceptNode(argDefault):
    global __EXCP__;
    if(__EXCP__ == None):
        return argDefault;
    else:
        return __EXCP__;

'''
这是由编译器自动产生的 设置全局异常委托函数
METHOD: ZEMC_Builtin_SetDefaultExceptNode(argMethod)
功  能：设置全局异常委托函数
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SetDefaultExceptNode(argMethod):
    global __EXCP__;
    __EXCP__ = argMethod;

'''
这是由编译器自动产生的 布尔判断框架（虚拟组件）
COMPONENT: ZEMC_Builtin_BoolFrame(argBOOL)
功  能：布尔判断框架（虚拟组件）返回 0或1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_BoolFrame(argBOOL):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_BoolFrame");
    ZEMLoggerTrace(("argBOOL="+str(argBOOL) ));

    if(type(argBOOL) is bool):
        if(argBOOL is True):
            return [1,None,None];
        else:
            return [0,None,None];
    elif(type(argBOOL) is int):
        if(argBOOL > 0):
            return [1,None,None];
        else:
            return [0,None,None];
    else:
        return [0,None,None];

'''
这是由编译器自动产生的 默认出口挂载（虚拟组件）
COMPONENT: ZEMC_Builtin_DefaultErrorHolder(argBOOL)
功  能： 默认出口挂载（虚拟组件）返回 1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_DefaultErrorHolder():
    ZEMLoggerTrace("调用 ZEMC_Builtin_DefaultErrorHolder");
    return [1,None,None];

'''
这是由编译器自动产生的 字符串SWITCH匹配（虚拟组件）
COMPONENT: ZEMC_Builtin_SwitchCaseFrame(argSrc,arg1,arg2,arg3,arg4,arg5,arg6,arg7)
功  能： 字符串SWITCH匹配（虚拟组件）返回 0或1~7
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SwitchCaseFrame(argSrc,arg1,arg2,arg3,arg4,arg5,arg6,arg7):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_SwitchCaseFrame");
    ZEMLoggerTrace(("argSrc="+str(argSrc)));

    if(argSrc == arg1):
        return [1,None,None];
    elif(argSrc == arg2):
        return [2,None,None];
    elif(argSrc == arg3):
        return [3,None,None];
    elif(argSrc == arg4):
        return [4,None,None];
    elif(argSrc == arg5):
        return [5,None,None];
    elif(argSrc == arg6):
        return [6,None,None];
    elif(argSrc == arg7):
        return [7,None,None];
    else:
        return [0,None,None];

'''
这是由编译器自动产生的 给容器赋值组件（虚拟组件）
COMPONENT: ZEMC_Builtin_SetValueToContext(argDict,argKey,argValue)
功  能： 给容器赋值组件（虚拟组件）返回 1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SetValueToContext(argDict,argKey,argValue):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_SetValueToContext");
    if(not type(argDict) is dict):
        return [0,"ZEMC0E900","容器字段必须是字典"];
    elif(not type(argKey) is str):
        return [0,"ZEMC0E901","KEY字段必须是STRING"];

    argDict[argKey]=argValue;
    return [1,None,None];

'''
这是由编译器自动产生的 设置全局错误（虚拟组件）
COMPONENT: ZEMC_Builtin_SetErrorToGlobal(argMsgType,argMsgCode,argMsgText)
功  能： 设置全局错误（虚拟组件） 返回 1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SetErrorToGlobal(argMsgType,argMsgCode,argMsgText):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_SetErrorToGlobal");
    ZEMC_Builtin_SetGlobalError(argMsgType,argMsgCode,argMsgText);
    return [1,None,None];

'''
这是由编译器自动产生的 取全局错误到容器（虚拟组件）
COMPONENT: ZEMC_Builtin_GetGlobalErrorToDict(argDict,argMsgTypeName,argMsgCodeName,argMsgTextName)
功  能：取全局错误到容器（虚拟组件）返回 1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_GetGlobalErrorToDict(argDict,argMsgTypeName,argMsgCodeName,argMsgTextName):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_GetGlobalErrorToDict");
    global __RST__;
    global __ECD__;
    global __MSG__;

    if(not type(argDict) is dict):
        return [0,"ZEMC0E900","容器字段必须是字典"];
    elif(not type(argMsgTypeName) is str):
        return [0,"ZEMC0E901","MsgType的KEY必须是STRING"];
    elif(not type(argMsgCodeName) is str):
        return [0,"ZEMC0E901","MsgCode的KEY必须是STRING"];
    elif(not type(argMsgTextName) is str):
        return [0,"ZEMC0E901","MsgText的KEY必须是STRING"];

    argDict[argMsgTypeName]=__RST__;
    argDict[argMsgCodeName]=__ECD__;
    argDict[argMsgTextName]=__MSG__;
    return [1,None,None];

'''
这是由编译器自动产生的 切换为后执行模式（虚拟组件）
COMPONENT: ZEMC_Builtin_SwitchToAsyncMode(argDict,argTemplateCode,argTransCode)
功  能： 切换为后执行模式（虚拟组件） 返回 1
时间戳：2026-01-02 03:04:05.006
'''
def ZEMC_Builtin_SwitchToAsyncMode(argDict,argTemplateCode,argTransCode):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_SwitchToAsyncMode");
    if(not type(argDict) is dict):
        return [0,"ZEMC0E900","容器字段必须是字典"];
    elif(not type(argTemplateCode) is str):
        return [0,"ZEMC0E901","应用代码必须是STRING"];
    elif(not type(argTransCode) is str):
        return [0,"ZEMC0E901","交易代码必须是STRING"];

    argDict["__ASYNC__"] = True;
    argDict["__AMC__"] = argTemplateCode;
    argDict["__ATC__"] = argTransCode;
    return [1,None,None];

'''
这是由编译器自动产生(Calls组件)的节点1函数
METHOD: F294823_Calls_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return F294823_Calls_NODE2;

'''
这是由编译器自动产生(Calls组件)的节点2函数
METHOD: F294823_Calls_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：read balance
类  型：11
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 read balance");

        _Arg0_ = __REQ__;
        ZEMLoggerTrace("入参0=__REQ__");
        _Arg1_ = None;
        ZEMLoggerTrace("入参1=None");
        _Arg2_ = 5;
        ZEMC_Builtin_LoggerTraceVar("入参2",_Arg2_);

        _Result_ = acct_GetBal(_Arg0_,_Arg1_,_Arg2_);

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(None);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(None);


        if((_Result_[1] == None) and (_Result_[2] == None)):
            if(len(_Result_) != 4):
                ZEMC_Builtin_SetGlobalError("E","ZEMC0004","必须有返回值的组件无数据返回");
                return ZEMC_Builtin_GetDefaultExceptNode(None);

            _RTVAL_ = _Result_[3];
            if(_RTVAL_ != None):
                if( not (type(_RTVAL_) is list)): 
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0005","组件据据返回必须是[list]类型");
                    return ZEMC_Builtin_GetDefaultExceptNode(None);
                elif(len(_RTVAL_) < 2):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(2)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(None);

                __RSP__["bal"] = _RTVAL_[0];
                ZEMC_Builtin_LoggerTraceVar("出参0",__RSP__["bal"]);
            else:
                ZEMLoggerTrace("组件返回的出参无效,编译器判定为失败模式");
        else:
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 3): 
            return F294823_Calls_NODE3;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点3函数
METHOD: F294823_Calls_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：check
类  型：1
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 check");

        _FirstArgList_ = [__REQ__["a"] < 3,None];
        ZEMC_Builtin_LoggerTraceVar("入参列表",_FirstArgList_);
        _SecondArgList_ = [];
        ZEMLoggerTrace("出参键名列表=[]");

        _Result_ = Check(__REQ__,__RSP__,_FirstArgList_,_SecondArgList_);

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(None);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(None);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return F294823_Calls_NODE4;
        elif(_Result_[0] == 1): 
            return F294823_Calls_NODE5;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点4函数
METHOD: F294823_Calls_NODE4(__REQ__,__RSP__,__SND__,__RCV__)
功  能：both
类  型：7
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE4(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 both");


        _Result_ = other_Comp(__REQ__,__RSP__,__SND__,__RCV__);
        ZEMLoggerTrace("逻辑返回值="+str(_Result_));

        if(_Result_ == True): 
            return F294823_Calls_NODE5;
        elif(_Result_ == False): 
            return F294823_Calls_NODE6;
        else:
            ZEMC_Builtin_SetGlobalError("E","ZEMC0010","业务组件返回值不正确");
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点5函数
METHOD: F294823_Calls_NODE5(__REQ__,__RSP__,__SND__,__RCV__)
功  能：true only
类  型：7
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE5(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 true only");


        _Result_ = other_Comp(__REQ__,__RSP__,__SND__,__RCV__);
        ZEMLoggerTrace("逻辑返回值="+str(_Result_));

        if(_Result_ == True): 
            return F294823_Calls_NODE6;
        else:
            ZEMC_Builtin_SetGlobalError("E","ZEMC0010","业务组件返回值不正确");
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点6函数
METHOD: F294823_Calls_NODE6(__REQ__,__RSP__,__SND__,__RCV__)
功  能：false only
类  型：7
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE6(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 false only");


        _Result_ = lib_Fallback(__REQ__,__RSP__,__SND__,__RCV__);
        ZEMLoggerTrace("逻辑返回值="+str(_Result_));

        if(_Result_ != True): 
            return F294823_Calls_NODE7;
        else:
            ZEMC_Builtin_SetGlobalError("E","ZEMC0010","业务组件返回值不正确");
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点7函数
METHOD: F294823_Calls_NODE7(__REQ__,__RSP__,__SND__,__RCV__)
功  能：no arguments
类  型：11
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE7(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 no arguments");


        _Result_ = Done();

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(None);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(None);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 1): 
            return F294823_Calls_NODE8;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点8函数
METHOD: F294823_Calls_NODE8(__REQ__,__RSP__,__SND__,__RCV__)
功  能：list with keys
类  型：1
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE8(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 list with keys");

        _FirstArgList_ = [];
        ZEMLoggerTrace("入参列表=[]");
        _SecondArgList_ = ["k1",__RSP__["k2"]];
        ZEMC_Builtin_LoggerTraceVar("出参键名列表",_SecondArgList_);

        _Result_ = acct_Keys(__REQ__,__RSP__,_FirstArgList_,_SecondArgList_);

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(None);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(None);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 1): 
            return F294823_Calls_NODE10;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点9函数
METHOD: F294823_Calls_NODE9(__REQ__,__RSP__,__SND__,__RCV__)
功  能：neither
类  型：7
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE9(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 neither");


        _Result_ = lib_Fallback(__REQ__,__RSP__,__SND__,__RCV__);
        ZEMLoggerTrace("逻辑返回值="+str(_Result_));

        ZEMC_Builtin_SetGlobalError("E","ZEMC0009","该组件调用未定义任何逻辑");
        return ZEMC_Builtin_GetDefaultExceptNode(None);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);

'''
这是由编译器自动产生(Calls组件)的节点10函数
METHOD: F294823_Calls_NODE10(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：2026-01-02 03:04:05.006
'''
def F294823_Calls_NODE10(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(Calls组件)的入口
METHOD: COMP_Calls_ENTRY(__REQ__,__RSP__,__SND__,__RCV__)
功  能：call nodes
时间戳：2026-01-02 03:04:05.006
'''
def COMP_Calls_ENTRY(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("开始运行组件 call nodes");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = False;
        _Method_ = F294823_Calls_NODE1;
        while(type(_Method_) is FunctionType):
            ZEMLoggerTrace((getattr(_Method_,"__name__")));                    
            _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);
            _Method_ = _Result_;

        return (_Method_ == True);
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return None;

'''
这是由编译器自动产生(Flow组件)的节点1函数
METHOD: F261E27_Flow_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return F261E27_Flow_NODE5;

'''
这是由编译器自动产生(Flow组件)的节点3函数
METHOD: F261E27_Flow_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(Flow组件)的节点4函数
METHOD: F261E27_Flow_NODE4(__REQ__,__RSP__,__SND__,__RCV__)
功  能：failed
类  型：4
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE4(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 failed");
    return False;

'''
这是由编译器自动产生(Flow组件)的节点5函数
METHOD: F261E27_Flow_NODE5(__REQ__,__RSP__,__SND__,__RCV__)
功  能：check the limit
类  型：5
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE5(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 check the limit");

        _Result_ = INLINE_CheckLimit(__REQ__,__RSP__);

        if(type(_Result_) is int): 
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ > 0):
                return F261E27_Flow_NODE6;
            else:
                return F261E27_Flow_NODE8;
        elif(type(_Result_) is bool):
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ == True):
                return F261E27_Flow_NODE6;
            else:
                return F261E27_Flow_NODE8;
        else:
            ZEMLoggerTrace("内嵌函数必须返回布尔值");
            return F261E27_Flow_NODE8;
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return F261E27_Flow_NODE8;

'''
这是由编译器自动产生(Flow组件)的节点6函数
METHOD: F261E27_Flow_NODE6(__REQ__,__RSP__,__SND__,__RCV__)
功  能：delegate
类  型：6
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE6(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 delegate");
    ZEMC_Builtin_SetDefaultExceptNode(F261E27_Flow_NODE7);
    ZEMLoggerDebug("将默认异常委托到 F261E27_Flow_NODE7 节点");

    return F261E27_Flow_NODE3;

'''
这是由编译器自动产生(Flow组件)的节点7函数
METHOD: F261E27_Flow_NODE7(__REQ__,__RSP__,__SND__,__RCV__)
功  能：recover
类  型：5
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Flow_NODE7(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 recover");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = INLINE_Recover(__REQ__,__RSP__);

        if(type(_Result_) is int): 
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ > 0):
                return F261E27_Flow_NODE3;
            else:
                return ZEMC_Builtin_GetDefaultExceptNode(F261E27_Flow_NODE4);
        elif(type(_Result_) is bool):
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ == True):
                return F261E27_Flow_NODE3;
            else:
                return ZEMC_Builtin_GetDefaultExceptNode(F261E27_Flow_NODE4);
        else:
            ZEMLoggerTrace("内嵌函数必须返回布尔值");
            return ZEMC_Builtin_GetDefaultExceptNode(F261E27_Flow_NODE4);
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(F261E27_Flow_NODE4);

'''
这是由编译器自动产生(Flow组件)的入口
METHOD: COMP_Flow_ENTRY(__REQ__,__RSP__,__SND__,__RCV__)
功  能：flow nodes
时间戳：2026-01-02 03:04:05.006
'''
def COMP_Flow_ENTRY(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("开始运行组件 flow nodes");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = False;
        _Method_ = F261E27_Flow_NODE1;
        while(type(_Method_) is FunctionType):
            ZEMLoggerTrace((getattr(_Method_,"__name__")));                    
            _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);
            _Method_ = _Result_;

        return (_Method_ == True);
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return None;
