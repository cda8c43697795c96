# -*- coding: gbk -*-
'''
----------------------------------------------------------------
内部名称：BANK "demo"
说    明：head ''\' C:\\new\\x41
作    者：王\\五 it's
创建日期：2024-01-01 '
修改日期：乗乗\\
备    注：VelmoraZEM编译器V3.00 
编译器宏：
    1. __REQ__   ---> 交易请求数据上下文容器
    2. __RSP__   ---> 交易返回数据上下文容器
    3. __SND__   ---> 客户端发送数据上下文容器
    4. __RCV__   ---> 客户端接收数据上下文容器
    5. __EXCP__  ---> 默认异常流程委托
    6. __ECD__   ---> 错误代码
    7. __MSG__   ---> 错误描述
    8. __RST__   ---> 错误类型
    9. __TC__    ---> 交易代码
    10. __MC__    ---> 项目代码
----------------------------------------------------------------
'''


'''
自动产生import:
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
这是由编译器自动产生的校验函数
METHOD: ZEMC_Builtin_CheckRequest(__REQ__,__RSP__)
功  能：检测 __MC__ 和 __TC__,以确定是运行在2.20版ZEM内核
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_CheckRequest(__REQ__,__RSP__):
    ZEMLoggerTrace("调用内建函数 ZEMC_Builtin_CheckRequest");

    if( not __REQ__.has_key("__MC__")):
        ZEMC_Builtin_SetGlobalError("E","NO__MC__","交易流程文件必须运行在ZEM V2.31之上");
        return False;
    if( not __REQ__.has_key("__TC__")):
        ZEMC_Builtin_SetGlobalError("E","NO__TC__","交易流程文件必须运行在ZEM V2.31之上");
        return False;
    if( not __REQ__.has_key("__RCVPCK__")):
        __RSP__["__MSG__"]="交易流程文件必须运行在ZEM V2.31之上";
        ZEMC_Builtin_SetGlobalError("E","NORCVPCK","交易流程文件必须运行在ZEM V2.31之上");
        return False;
    if( not __REQ__.has_key("__VER__")):
        __RSP__["__MSG__"]="交易流程文件必须运行在ZEM V2.31之上";
        ZEMC_Builtin_SetGlobalError("E","NORCVPCK","交易流程文件必须运行在ZEM V2.31之上");
        return False;
    return True;

'''
这是由编译器自动产生的校验函数
METHOD: ZEMC_Builtin_CheckResponse(__REQ__,__RSP__)
功  能：检查 __SNDPCK__ 放置 __ECD__ 、__RST__ 到返回字典中
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_CheckResponse(__REQ__,__RSP__):
    ZEMLoggerTrace("调用内建函数 ZEMC_Builtin_CheckResponse");

    global __RST__;
    global __ECD__;
    global __MSG__;

    if( not __RSP__.has_key("__SNDPCK__")):
        __RSP__["__RST__"]="E";
        __RSP__["__ECD__"]="RTM0E103";
        __RSP__["__MSG__"]="没有返回包变量";
        __RSP__["__SNDPCK__"]="";
    else:
        __RSP__["__RST__"]=__RST__;
        __RSP__["__ECD__"]=__ECD__;
        __RSP__["__MSG__"]=__MSG__;

'''
这是由编译器自动产生的 获取全局异常委托函数
METHOD: ZEMC_Builtin_GetDefaultExceptNode(argDefault)
功  能：获取全局异常委托函数
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_SetDefaultExceptNode(argMethod):
    global __EXCP__;
    __EXCP__ = argMethod;

'''
这是由编译器自动产生的 交易入口初始化函数
METHOD: ZEMC_Builtin_TradeInitialize(__REQ__,__RSP__)
功  能： 交易入口初始化函数
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_TradeInitialize(__REQ__,__RSP__):
    if(__RSP__.has_key("__ASYNC__")):
        del __RSP__["__ASYNC__"];
    if(__RSP__.has_key("__AMC__")):
        del __RSP__["__AMC__"];
    if(__RSP__.has_key("__ATC__")):
        del __RSP__["__ATC__"];
    __REQ__["__VER__"]="2.31";

'''
这是由编译器自动产生的 布尔判断框架（虚拟组件）
COMPONENT: ZEMC_Builtin_BoolFrame(argBOOL)
功  能：布尔判断框架（虚拟组件）返回 0或1
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_DefaultErrorHolder():
    ZEMLoggerTrace("调用 ZEMC_Builtin_DefaultErrorHolder");
    return [1,None,None];

'''
这是由编译器自动产生的 字符串SWITCH匹配（虚拟组件）
COMPONENT: ZEMC_Builtin_SwitchCaseFrame(argSrc,arg1,arg2,arg3,arg4,arg5,arg6,arg7)
功  能： 字符串SWITCH匹配（虚拟组件）返回 0或1~7
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def ZEMC_Builtin_SetErrorToGlobal(argMsgType,argMsgCode,argMsgText):
    ZEMLoggerTrace("调用虚拟组件 ZEMC_Builtin_SetErrorToGlobal");
    ZEMC_Builtin_SetGlobalError(argMsgType,argMsgCode,argMsgText);
    return [1,None,None];

'''
这是由编译器自动产生的 取全局错误到容器（虚拟组件）
COMPONENT: ZEMC_Builtin_GetGlobalErrorToDict(argDict,argMsgTypeName,argMsgCodeName,argMsgTextName)
功  能：取全局错误到容器（虚拟组件）返回 1
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
时间戳：YYYY-MM-DD hh:mm:ss.mmm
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
--------------------------- 项目分期 ---------------------------
名    称：S''\'1
描    述：segment "one"
----------------------------------------------------------------
'''




'''
-----------------------  PYTHON 内嵌函数 -----------------------
注意:
    所有内嵌函数为用户自己所写，可能会存在语法错误。
----------------------------------------------------------------
'''


'''
这是由编译器复制开发者自己编的Python函数
注意：用户自己编写的函数可能会引发语法错误
INLINE: INLINE_Greet(__REQ__,__RSP__)
功  能：says 'hello''\'
创建日期：\\x
修入日期：2024
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def INLINE_Greet(__REQ__,__RSP__):
    return True


'''
这是由编译器自动产生(100交易)的步骤1节点1函数
METHOD: T100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start "a"
类  型：2
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def T100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start \"a\"");
    return T100_STEP1_NODE2;
'''
这是由编译器自动产生(100交易)的步骤1节点2函数
METHOD: T100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：慇勤\\
类  型：3
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def T100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 慇勤\\");
    return True;

'''
这是由编译器自动产生(100交易)的步骤1函数
METHOD: T100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__)
功  能：step "1"\\ 乗
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def T100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("步骤 1 功能 step \"1\"\\ 乗");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = None;
        _Method_ = T100_STEP1_NODE1;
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
------------------------- 交易入口函数 -------------------------
交易名称：100
说    明：查账 "quoted" \\x41 乗
second
创建日期：2024-01-01
修改日期：2024-01-02
----------------------------------------------------------------
'''
def M100_ENTRY(__REQ__,__RSP__):
    ZEMLoggerDebug("开始交易 100:查账 \"quoted\" \\x41 乗\nsecond");

    __SND__ = {};
    __RCV__ = {};

    ZEMC_Builtin_TradeInitialize(__REQ__,__RSP__);
    _Result_ = ZEMC_Builtin_CheckRequest(__REQ__,__RSP__);
    if(_Result_ != True):
        return True;

    _Result_ = None;
    _Method_ = T100_STEP1_IMPL;
    while(type(_Method_) is FunctionType):
        ZEMLoggerTrace(("调用业务流程步骤 "+getattr(_Method_,"__name__")));
        _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);
        _Method_ = _Result_;

    __SND__.clear();
    __RCV__.clear();
    del __SND__;
    del __RCV__;

    ZEMC_Builtin_CheckResponse(__REQ__,__RSP__);
    ZEMLoggerDebug("结束交易 100");

    return True;
