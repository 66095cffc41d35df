# Map with text keys: n entries "k1" .. "kn" filled, then each looked up; the sum of the values.
def run(n):
    m = {}
    for i in range(1, n + 1):
        m["k" + str(i)] = i
    s = 0
    for i in range(1, n + 1):
        s = s + m["k" + str(i)]
    return s
