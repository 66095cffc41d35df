# Numeric loop: the sum of 1 .. n.
def run(n):
    s = 0
    for i in range(1, n + 1):
        s = s + i
    return s
