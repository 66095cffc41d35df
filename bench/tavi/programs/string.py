# String building: n joins of a number's text; the length of the result.
def run(n):
    s = ""
    for i in range(1, n + 1):
        s = s + str(i)
    return len(s)
