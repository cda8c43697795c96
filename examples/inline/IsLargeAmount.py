def INLINE_IsLargeAmount(__REQ__,__RSP__):
    # 五万元（含）以上的取款登记为大额，需要事后复核
    if float(__REQ__["amount"]) >= 50000:
        return 1
    return 0
