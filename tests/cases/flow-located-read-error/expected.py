# -*- coding: gbk -*-
'''
----------------------------------------------------------------
内部名称：range
说    明：a node Id too large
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
这是由编译器自动产生(Ranged组件)的节点1函数
METHOD: F261E27_Ranged_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Ranged_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return F261E27_Ranged_NODE2;

'''
这是由编译器自动产生(Ranged组件)的节点2函数
METHOD: F261E27_Ranged_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：2026-01-02 03:04:05.006
'''
def F261E27_Ranged_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(Ranged组件)的入口
METHOD: COMP_Ranged_ENTRY(__REQ__,__RSP__,__SND__,__RCV__)
功  能：keeps the nodes before 1500
时间戳：2026-01-02 03:04:05.006
'''
def COMP_Ranged_ENTRY(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("开始运行组件 keeps the nodes before 1500");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = False;
        _Method_ = F261E27_Ranged_NODE1;
        while(type(_Method_) is FunctionType):
            ZEMLoggerTrace((getattr(_Method_,"__name__")));                    
            _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);
            _Method_ = _Result_;

        return (_Method_ == True);
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return None;
