-- cc.Crypto's XXTEA from scripts.

case("EncryptingNoBytesGivesTheLengthWordAlone", function()
    local e = cc.Crypto:encryptXXTEA("", 0, "secret", 6)
    expect_eq(e, "\0\0\0\0", "one word holding the length 0, which a single-word block leaves as it is")
    expect_eq(cc.Crypto:decryptXXTEA(e, #e, "secret", 6), nil, "nothing to give back")
end)
