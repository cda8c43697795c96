# -*- coding: gbk -*-
'''
--------------------- 这是 DEBUG 编译模式 ----------------------
内部名称：DEBUGS
说    明：debug cases
作    者：nodes
创建日期：2024-06-01
修改日期：2024-06-02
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

from acct import Real as acct_Real;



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
名    称：NODES
描    述：node functions
----------------------------------------------------------------
'''


'''
这是由编译器自动产生(D100交易)的步骤1节点1函数
METHOD: TD100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return TD100_STEP1_NODE2;
'''
这是由编译器自动产生DEBUG模式(D100交易)的步骤1节点2函数
METHOD: TD100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：fake call
类  型：11
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 fake call DEBUG模式");

        ZEMLoggerTrace("这是DEBUG模式插补的代码");
        __RSP__["src"] = "debug";

        _Result_ = [1,None,None,[100]];

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);


        if((_Result_[1] == None) and (_Result_[2] == None)):
            if(len(_Result_) != 4):
                ZEMC_Builtin_SetGlobalError("E","ZEMC0004","必须有返回值的组件无数据返回");
                return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

            _RTVAL_ = _Result_[3];
            if(_RTVAL_ != None):
                if( not (type(_RTVAL_) is list)): 
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0005","组件据据返回必须是[list]类型");
                    return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
                elif(len(_RTVAL_) < 1):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(1)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

                __RSP__["bal"] = _RTVAL_[0];
                ZEMC_Builtin_LoggerTraceVar("出参0",__RSP__["bal"]);
            else:
                ZEMLoggerTrace("组件返回的出参无效,编译器判定为失败模式");
        else:
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return TD100_STEP1_NODE4;
        elif(_Result_[0] == 1): 
            return TD100_STEP1_NODE3;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

'''
这是由编译器自动产生DEBUG模式(D100交易)的步骤1节点3函数
METHOD: TD100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：fake list
类  型：1
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 fake list DEBUG模式");


        _Result_ = [0,"ZEMCDEBUG","没有DEBUG返回定义",None];

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有4个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return TD100_STEP1_NODE5;
        elif(_Result_[0] == 1): 
            return TD100_STEP1_NODE4;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

'''
这是由编译器自动产生(D100交易)的步骤1节点4函数
METHOD: TD100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__)
功  能：failed
类  型：4
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 failed");
    return False;

'''
这是由编译器自动产生DEBUG模式(D100交易)的步骤1节点5函数
METHOD: TD100_STEP1_NODE5(__REQ__,__RSP__,__SND__,__RCV__)
功  能：fake component
类  型：7
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE5(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 fake component DEBUG模式");


        _Result_ = [1,"ZEMCDEBUG","没有DEBUG返回定义",None];

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);


        if((_Result_[1] == None) and (_Result_[2] == None)):
            if(len(_Result_) != 4):
                ZEMC_Builtin_SetGlobalError("E","ZEMC0004","必须有返回值的组件无数据返回");
                return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

            _RTVAL_ = _Result_[3];
            if(_RTVAL_ != None):
                if( not (type(_RTVAL_) is list)): 
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0005","组件据据返回必须是[list]类型");
                    return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
                elif(len(_RTVAL_) < 1):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(1)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

                __RSP__["x"] = _RTVAL_[0];
                ZEMC_Builtin_LoggerTraceVar("出参0",__RSP__["x"]);
            else:
                ZEMLoggerTrace("组件返回的出参无效,编译器判定为失败模式");
        else:
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return TD100_STEP1_NODE4;
        elif(_Result_[0] == 1): 
            return TD100_STEP1_NODE6;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

'''
这是由编译器自动产生DEBUG模式(D100交易)的步骤1节点6函数
METHOD: TD100_STEP1_NODE6(__REQ__,__RSP__,__SND__,__RCV__)
功  能：fake placeholder
类  型：8
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE6(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 fake placeholder DEBUG模式");

        ZEMLoggerTrace("这是DEBUG模式插补的代码");
        __RSP__["p"] = 1;
        __RSP__["q"] = 2;

        _Result_ = [0,None,None,[1]];

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return TD100_STEP1_NODE7;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

'''
这是由编译器自动产生(D100交易)的步骤1节点7函数
METHOD: TD100_STEP1_NODE7(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE7(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(D100交易)的步骤1节点8函数
METHOD: TD100_STEP1_NODE8(__REQ__,__RSP__,__SND__,__RCV__)
功  能：real
类  型：11
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_NODE8(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 real");


        _Result_ = acct_Real();

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 1): 
            return TD100_STEP1_NODE7;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TD100_STEP1_NODE4);

'''
这是由编译器自动产生(D100交易)的步骤1函数
METHOD: TD100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__)
功  能：fakes
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TD100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("步骤 1 功能 fakes");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = None;
        _Method_ = TD100_STEP1_NODE1;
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
交易名称：D100
说    明：debug nodes
创建日期：2024-06-01
修改日期：2024-06-02
----------------------------------------------------------------
'''
def MD100_ENTRY(__REQ__,__RSP__):
    ZEMLoggerDebug("开始交易 D100:debug nodes");

    __SND__ = {};
    __RCV__ = {};

    ZEMC_Builtin_TradeInitialize(__REQ__,__RSP__);
    _Result_ = ZEMC_Builtin_CheckRequest(__REQ__,__RSP__);
    if(_Result_ != True):
        return True;

    _Result_ = None;
    _Method_ = TD100_STEP1_IMPL;
    while(type(_Method_) is FunctionType):
        ZEMLoggerTrace(("调用业务流程步骤 "+getattr(_Method_,"__name__")));
        _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);
        _Method_ = _Result_;

    __SND__.clear();
    __RCV__.clear();
    del __SND__;
    del __RCV__;

    ZEMC_Builtin_CheckResponse(__REQ__,__RSP__);
    ZEMLoggerDebug("结束交易 D100");

    return True;
