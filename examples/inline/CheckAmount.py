def INLINE_CheckAmount(__REQ__,__RSP__):
    # 取款金额必须为正数，单笔不超过五十万元
    try:
        amount = float(__REQ__["amount"])
    except (KeyError, TypeError, ValueError):
        return False
    return amount > 0 and amount <= 500000
